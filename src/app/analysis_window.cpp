/*
 * Shows analysis rows in a table and draws the last result as a chart, with a second chart of
 * residuals when the result holds a fit. SetResult copies the result, builds the evaluator that
 * both the curve and the pointer's line read, empties the table and redraws; AddReport then
 * appends rows until the next clearing. The charts drive themselves from there: wheel, keys and
 * rubber band change an axis range, and the axis signals place new ticks and, on the result chart,
 * sample the curve again. ShowWholePicture sets all ranges back from the data, so the series of
 * points must be filled before it runs.
 */
#include "app/analysis_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPen>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <vector>

#include "analysis/analysis_texts.h"
#include "app/analysis_window_texts.h"
#include "formula/number_text.h"
#include "shell/message_box.h"
#include "shell/shell_texts.h"
#include "text/files.h"

namespace korvane {

namespace {

// Samples of the curve over the visible range: enough that a polynomial of a few dozen wiggles
// still shows them.
constexpr int kCurveSamples = 800;
// The inverse, 1.25, zooms out, so a step in and a step out give the same width again: 500 to 400
// to 500. The keys + and - use the same factor.
constexpr double kWheelZoom = 0.8;  // the part of the plot area one wheel step up keeps

// The extent of finite values, or nothing.
struct Extent {
    // The limits start crossed over, so the first finite value becomes both of them and an extent
    // without values is recognised by lo > hi.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        // NaN and infinities are left out here, so callers can add raw table values without
        // checking them.
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool Empty() const { return lo > hi; }
    // With a margin of 5 % on each side; a single value or none gets a unit around it.
    std::pair<double, double> Padded() const {
        if (Empty()) return {-1.0, 1.0};
        // Values from 0 to 10 give -0.5 to 10.5. For a single value the margin grows with its
        // size: 0.2 gives -0.8 to 1.2, and 5 gives 0 to 10, so the range never has zero width at
        // ordinary magnitudes.
        const double margin = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(lo));
        return {lo - margin, hi + margin};
    }
};

// Markers a chart draws at most: beyond some thousands they cover the picture anyway and only slow
// the drawing down, so a long table shows every k-th point (the first and the last always).
constexpr qsizetype kMaxMarkers = 4000;

QList<QPointF> Thinned(const QList<QPointF>& points) {
    if (points.size() <= kMaxMarkers) return points;
    QList<QPointF> kept;
    // The step spreads kMaxMarkers indices from the first point to the last. For 10000 points it
    // is 9999/3999, about 2.5, which picks indices 0, 3, 5 and so on up to 9999. It is above 1
    // whenever this line is reached, so no point is taken twice.
    const double step = static_cast<double>(points.size() - 1) / (kMaxMarkers - 1);
    for (qsizetype i = 0; i < kMaxMarkers; ++i) {
        kept.append(points[static_cast<qsizetype>(std::llround(i * step))]);
    }
    return kept;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
QString CsvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so a"b becomes "a""b"; in the other
    // order the outer quotes would be doubled too.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Ticks at round values (1, 2 or 5 times a power of ten apart, five to ten of them) whatever the
// range, so a zoomed range keeps readable labels.
void PlaceTicks(QValueAxis* axis, double from, double to) {
    const double width = std::abs(to - from);
    // A zero or non-finite width has no usable logarithm, so the axis keeps the ticks it had.
    if (!std::isfinite(width) || width <= 0.0) return;
    const double raw = width / 8;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Ten times the power is the answer when none of the three factors reaches the raw step. A
    // width of 30 gives raw 3.75 and power 1, so the step is 5; a width of 50 gives raw 6.25,
    // which even 5 does not reach, so the step is 10.
    double step = 10 * power;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            step = factor * power;
            break;
        }
    }
    // Anchored at 0, the ticks lie on multiples of the step and keep their values while the chart
    // scrolls.
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
}

QValueAxis* AddAxis(QChart* chart, Qt::Alignment alignment, const QString& title) {
    auto* axis = new QValueAxis(chart);
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.6g"));
    // Tick anchor and interval count only for dynamic ticks; with the fixed type the axis would
    // divide its range by a tick count and ignore PlaceTicks.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setMinorTickCount(1);
    // Every change of range comes through this signal, whether from setRange, a zoom or a scroll,
    // so no caller has to place ticks itself. The axis is also the context object, which ends the
    // connection together with the axis the lambda points to.
    QObject::connect(axis, &QValueAxis::rangeChanged, axis,
                     [axis](double from, double to) { PlaceTicks(axis, from, to); });
    chart->addAxis(axis, alignment);
    return axis;
}

QChart* NewChart(const QString& title) {
    // Made without a parent: the chart view it is handed to takes ownership of it.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

}  // namespace

// A chart view that zooms by a dragged rectangle, the wheel (around the pointer) and the keys + and
// -, scrolls with the arrow keys, returns to the whole picture on a double click or Home, and tells
// where the pointer is.
class ResultChartView : public QChartView {
  public:
    ResultChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing);
        // Without tracking, move events would arrive only while a button is held and pointerMoved
        // would stay silent during plain hovering.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Both callbacks may stay empty and are tested before each call; the residual chart sets only
    // wholePicture.
    std::function<void(QPointF value)> pointerMoved;
    std::function<void()> wholePicture;

  protected:
    void wheelEvent(QWheelEvent* event) override {
        const double factor = event->angleDelta().y() > 0 ? kWheelZoom : 1.0 / kWheelZoom;
        ZoomAround(chart()->mapFromScene(mapToScene(event->position().toPoint())), factor);
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // The base class goes first because it stretches the rubber band during a drag.
        QChartView::mouseMoveEvent(event);
        // The position passes from view pixels to the scene, then to the chart's own coordinates
        // and last to axis values. ZoomAround stops one step earlier, since it works in chart
        // coordinates.
        if (pointerMoved) pointerMoved(chart()->mapToValue(chart()->mapFromScene(mapToScene(event->pos()))));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (wholePicture) wholePicture();
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const QPointF centre = chart()->plotArea().center();
        switch (event->key()) {
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                ZoomAround(centre, kWheelZoom);
                break;
            case Qt::Key_Minus:
                ZoomAround(centre, 1.0 / kWheelZoom);
                break;
            case Qt::Key_Left:
                chart()->scroll(-chart()->plotArea().width() / 10, 0);
                break;
            case Qt::Key_Right:
                chart()->scroll(chart()->plotArea().width() / 10, 0);
                break;
            case Qt::Key_Up:
                chart()->scroll(0, chart()->plotArea().height() / 10);
                break;
            case Qt::Key_Down:
                chart()->scroll(0, -chart()->plotArea().height() / 10);
                break;
            case Qt::Key_Home:
                if (wholePicture) wholePicture();
                break;
            default:
                // Keys not handled here go to the base class, and the return skips the accept
                // below so that the base class decides what becomes of the event.
                QChartView::keyPressEvent(event);
                return;
        }
        event->accept();
    }

  private:
    // Zooms so that the point under `at` stays where it is; a factor above 1 zooms out.
    void ZoomAround(QPointF at, double factor) {
        const QRectF area = chart()->plotArea();
        // Scaling the distance from the pointer to the corner keeps the pointer at the same
        // fraction of the area. With an area from 0 to 500, the pointer at 100 and factor 0.8, the
        // new left edge is 20 and the width 400: the pointer is 80 of 400 in, as it was 100 of
        // 500. A factor above 1 gives a rectangle larger than the plot area, which zooms out.
        const QPointF topLeft = at - (at - area.topLeft()) * factor;
        chart()->zoomIn(QRectF(topLeft, area.size() * factor));
    }
};

AnalysisWindow::AnalysisWindow(QWidget* parent, FileChooser chooser)
    : QWidget(parent, Qt::Window), m_chooseFile(std::move(chooser)) {
    setObjectName(QStringLiteral("AnalysisWindow"));
    setWindowTitle(QString::fromUtf8(texts::kAnalysisWindowTitle));
    // Closing only hides the window, so its table and charts are still there when it is shown
    // again; the parent deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("AnalysisTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->horizontalHeader()->setVisible(false);
    m_table->verticalHeader()->setVisible(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    // Key events go to the table and not to this window, so Ctrl+C is caught by eventFilter.
    m_table->installEventFilter(this);

    // Has to come before the splitters below, which take the two chart views it makes.
    CreateCharts();

    auto* buttons = new QHBoxLayout;
    const std::pair<std::string_view, std::function<void()>> actions[] = {
        {texts::kCopyButton, [this] { CopySelection(); }},
        {texts::kSaveCsvButton, [this] { SaveCsv(); }},
        {texts::kClearButton, [this] { ClearTable(); }},
        {texts::kWholePictureButton, [this] { ShowWholePicture(); }},
    };
    for (const auto& [caption, action] : actions) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        // The connection keeps its own copy of the action, so the local array may end with the
        // constructor.
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* charts = new QSplitter(Qt::Horizontal, this);
    charts->addWidget(m_chartView);
    charts->addWidget(m_residualView);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_table);
    split->addWidget(charts);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({260, 440});

    m_pointer = new QLabel(QString::fromUtf8(texts::kChartHint), this);
    m_pointer->setObjectName(QStringLiteral("AnalysisPointer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(m_pointer);
    layout->addLayout(buttons);
    resize(980, 780);
}

AnalysisWindow::~AnalysisWindow() = default;

AnalysisView* MakeAnalysisWindow(QWidget* parent, const CsvFileChooser& chooser) {
    return new AnalysisWindow(parent, chooser);
}

void AnalysisWindow::CreateCharts() {
    QChart* chart = NewChart(QString::fromUtf8(texts::kChartTitle));
    m_points = new QScatterSeries(chart);
    m_points->setName(QString::fromUtf8(texts::kTablePointsSeries));
    m_points->setMarkerSize(9);
    m_curve = new QLineSeries(chart);
    m_curve->setName(QString::fromUtf8(texts::kCurveSeries));
    chart->addSeries(m_curve);
    chart->addSeries(m_points);
    m_axisX = AddAxis(chart, Qt::AlignBottom, QStringLiteral("x"));
    m_axisY = AddAxis(chart, Qt::AlignLeft, QStringLiteral("y"));
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(m_curve), static_cast<QAbstractSeries*>(m_points)}) {
        // An axis can be attached only once series and axis both belong to the chart, hence after
        // addSeries and AddAxis.
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    m_chartView = new ResultChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("AnalysisChart"));
    m_chartView->setMinimumSize(360, 300);
    // Only x is passed on: the pointer's line shows F(x) there, not the height of the pointer.
    m_chartView->pointerMoved = [this](QPointF value) { ShowPointer(value.x()); };
    m_chartView->wholePicture = [this] { ShowWholePicture(); };
    // Zooming in therefore brings finer samples rather than a magnified polyline. The y range is
    // left as the user set it; only ShowWholePicture fits it to the curve.
    connect(m_axisX, &QValueAxis::rangeChanged, this,
            [this](double from, double to) { SampleCurve(from, to); });

    QChart* residualChart = NewChart(QString::fromUtf8(texts::kResidualChartTitle));
    m_residuals = new QScatterSeries(residualChart);
    m_residuals->setName(QString::fromUtf8(texts::kResidualSeries));
    m_residuals->setMarkerSize(8);
    m_zeroLine = new QLineSeries(residualChart);
    m_zeroLine->setPen(QPen(Qt::gray, 1));
    residualChart->addSeries(m_zeroLine);
    residualChart->addSeries(m_residuals);
    m_residualAxisX = AddAxis(residualChart, Qt::AlignBottom, QStringLiteral("x"));
    m_residualAxisY = AddAxis(residualChart, Qt::AlignLeft, QString::fromUtf8(texts::kResidualChartTitle));
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(m_zeroLine), static_cast<QAbstractSeries*>(m_residuals)}) {
        series->attachAxis(m_residualAxisX);
        series->attachAxis(m_residualAxisY);
    }
    // The zero line is a nameless guide, so its legend entry is hidden. The marker exists only
    // after the series was added to the chart.
    residualChart->legend()->markers(m_zeroLine).value(0)->setVisible(false);
    m_residualView = new ResultChartView(residualChart, this);
    m_residualView->setObjectName(QStringLiteral("ResidualChart"));
    m_residualView->setMinimumSize(300, 300);
    m_residualView->wholePicture = [this] { ShowWholePicture(); };
    // Stays hidden until DrawResult meets a result with a fit.
    m_residualView->hide();
}

QChart* AnalysisWindow::ResultChart() const {
    return m_chartView->chart();
}

QChart* AnalysisWindow::ResidualChart() const {
    return m_residualView->chart();
}

void AnalysisWindow::SetResult(const std::optional<RunResult>& result) {
    // The evaluator is built from the window's own copy in m_result, so it is dropped before that
    // copy is replaced and made again afterwards. It is null exactly while there is no result,
    // which is why SampleCurve and ShowPointer test m_result before using it.
    m_values.reset();
    m_result = result;
    if (m_result) m_values = std::make_unique<ResultEvaluator>(*m_result);
    ClearTable();
    DrawResult();
}

void AnalysisWindow::ClearTable() {
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    // Forgetting the captions makes the next report start with a caption row, even if it is of the
    // same kind as the last one.
    m_lastCaptions.clear();
}

void AnalysisWindow::AppendRow(const QStringList& cells, bool caption) {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // Columns are added when a wider row arrives and stay until ClearTable; shorter rows leave the
    // cells at their end without an item, which CsvBytes allows for.
    if (m_table->columnCount() < cells.size()) m_table->setColumnCount(static_cast<int>(cells.size()));
    for (qsizetype column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (caption) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            item->setBackground(palette().alternateBase());
        }
        m_table->setItem(row, static_cast<int>(column), item);
    }
}

// A block of rows of one kind starts with a caption row: the block's title, then the captions.
void AnalysisWindow::AddReport(const AnalysisReport& report) {
    for (const AnalysisRow& row : AnalysisRows(report)) {
        // The title opens both lists, so it fills the first column of every row and also counts in
        // the comparison that decides whether a new block begins.
        QStringList captions{QString::fromUtf8(row.title)};
        QStringList cells{QString::fromUtf8(row.title)};
        for (const AnalysisCell& cell : row.cells) {
            captions << QString::fromUtf8(cell.caption);
            cells << QString::fromStdString(cell.text);
        }
        // Two reports of the same kind in a row give one caption row and then all their rows; a
        // different report in between makes the captions appear again.
        if (captions != m_lastCaptions) {
            AppendRow(captions, true);
            m_lastCaptions = captions;
        }
        AppendRow(cells, false);
    }
    m_table->resizeColumnsToContents();
    m_table->scrollToBottom();
}

QString AnalysisWindow::SelectionText() const {
    // The sorted maps put the cells in table order, whatever order the user selected them in.
    std::map<int, std::map<int, QString>> cells;
    int firstColumn = m_table->columnCount();
    int lastColumn = -1;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes()) {
        cells[index.row()][index.column()] = index.data().toString();
        firstColumn = std::min(firstColumn, index.column());
        lastColumn = std::max(lastColumn, index.column());
    }
    QStringList lines;
    for (const auto& [row, columns] : cells) {
        QStringList line;
        // Every line covers the same columns, from the leftmost to the rightmost selected in any
        // row, so the pasted text stays aligned. With only columns 1 and 3 selected, a line holds
        // two tabs with nothing between them. Rows without a selected cell give no line.
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const auto found = columns.find(column);
            line << (found == columns.end() ? QString() : found->second);
        }
        lines << line.join(u'\t');
    }
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

QByteArray AnalysisWindow::CsvBytes() const {
    QByteArray bytes("\xEF\xBB\xBF");
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < m_table->columnCount(); ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            fields << CsvField(item != nullptr ? item->text() : QString());
        }
        // Empty fields at the end are dropped, so a row of two cells in a table of five columns is
        // written as a,b without trailing commas; empty fields between filled ones stay.
        while (!fields.isEmpty() && fields.last().isEmpty()) {
            fields.removeLast();
        }
        bytes += fields.join(u',').toUtf8() + "\r\n";
    }
    return bytes;
}

void AnalysisWindow::CopySelection() const {
    QApplication::clipboard()->setText(SelectionText());
}

// A cancelled dialog writes nothing; a failed write says so and keeps the proposed name.
void AnalysisWindow::SaveCsv() {
    if (!m_chooseFile) return;
    const QString path = m_chooseFile(this, m_csvName);
    if (path.isEmpty()) return;
    m_csvName = path;
    // A named local, because contents only points into it and must stay valid until the write is
    // done.
    const QByteArray bytes = CsvBytes();
    const std::string_view contents(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!text::WriteFile(QFile::encodeName(path).toStdString(), contents).Ok()) {
        ShowMessageBox(this, QString::fromUtf8(texts::kOperationFailed), windowTitle(), MessageButtons::Ok,
                       MessageIcon::Critical);
    }
}

// Ctrl+C in the table copies the selection as text rather than one cell.
bool AnalysisWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            // Qt first offers the key as a ShortcutOverride; accepting that keeps a shortcut
            // elsewhere from taking Ctrl+C and lets it arrive as a key press. The copy is made
            // only on the press, so it happens once.
            if (event->type() == QEvent::KeyPress) CopySelection();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AnalysisWindow::DrawResult() {
    m_points->clear();
    m_curve->clear();
    m_residuals->clear();
    const bool fit = m_result && m_result->fit.has_value();
    m_residualView->setVisible(fit);
    // Without a result the series stay as cleared above and the residual chart is hidden, while
    // the axes keep their ranges.
    if (!m_result) return;
    // Pairs exist only up to the shorter of the two columns.
    const std::size_t n = std::min(m_result->x.size(), m_result->y.size());
    QList<QPointF> points;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(m_result->x[i]) && std::isfinite(m_result->y[i])) {
            points.append({m_result->x[i], m_result->y[i]});
        }
    }
    m_points->replace(Thinned(points));
    if (fit) {
        const ResidualAnalysis residuals = AnalyseResiduals(*m_result);
        QList<QPointF> marks;
        for (const ResidualRow& row : residuals.rows) {
            if (std::isfinite(row.x) && std::isfinite(row.residual)) marks.append({row.x, row.residual});
        }
        m_residuals->replace(Thinned(marks));
    }
    // Comes last because it reads the residual marks for their y range; it also fills the curve.
    ShowWholePicture();
}

void AnalysisWindow::ShowWholePicture() {
    if (!m_result) return;
    Extent xs;
    for (double x : m_result->x) {
        xs.Add(x);
    }
    const auto [from, to] = xs.Padded();
    // The curve is sampled before the y extent is taken, since the extent includes its points and
    // F(x) may swing beyond the table's values between the nodes.
    SampleCurve(from, to);
    Extent ys;
    for (const QPointF& p : m_curve->points()) {
        ys.Add(p.y());
    }
    for (double y : m_result->y) {
        ys.Add(y);
    }
    const auto [bottom, top] = ys.Padded();
    // The zoom is reset before the ranges are set; done afterwards, it could bring back the ranges
    // from before the first zoom.
    ResultChart()->zoomReset();
    m_axisY->setRange(bottom, top);
    m_axisX->setRange(from, to);
    if (m_result->fit) {
        Extent rs;
        for (const QPointF& p : m_residuals->points()) {
            rs.Add(p.y());
        }
        // Zero always belongs to the range, so the zero line stays in view: residuals from 0.1 to
        // 0.3 give -0.015 to 0.315.
        rs.Add(0.0);
        const auto [low, high] = rs.Padded();
        ResidualChart()->zoomReset();
        m_residualAxisX->setRange(from, to);
        m_residualAxisY->setRange(low, high);
        m_zeroLine->replace({{from, 0.0}, {to, 0.0}});
    }
}

// The curve over the part of the nodes' range that is visible, sampled evenly.
void AnalysisWindow::SampleCurve(double from, double to) {
    if (!m_result) return;
    Extent nodes;
    for (double x : m_result->x) {
        nodes.Add(x);
    }
    // The visible range is cut to that of the nodes, so nothing is drawn in the margins. With
    // nodes from 0 to 10 and 2 to 20 visible, the samples run from 2 to 10. If the two do not
    // overlap, or no node is finite, lo exceeds hi and the curve becomes empty.
    const double lo = std::max(std::min(from, to), nodes.lo);
    const double hi = std::min(std::max(from, to), nodes.hi);
    QList<QPointF> points;
    if (lo <= hi) {
        std::vector<double> xs(kCurveSamples);
        for (int i = 0; i < kCurveSamples; ++i) {
            xs[static_cast<std::size_t>(i)] =
                i + 1 == kCurveSamples ? hi : lo + (hi - lo) * i / (kCurveSamples - 1);
        }
        const std::vector<double> ys = m_values->Values(xs);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // Values that are not finite are left out, and the line then joins the neighbours on
            // both sides.
            if (std::isfinite(ys[i])) points.append({xs[i], ys[i]});
        }
    }
    m_curve->replace(points);
}

QString AnalysisWindow::PointerText() const {
    return m_pointerText;
}

void AnalysisWindow::ShowPointer(double x) {
    if (!m_result || !std::isfinite(x)) return;
    // The evaluator takes a list of x, so the single value is passed as a span of one. Unlike the
    // curve, x is not cut to the nodes' range.
    const std::vector<double> value = m_values->Values(std::span(&x, 1));
    m_pointerText = QString::fromUtf8(texts::kPointerLead) + QString::fromUtf8(texts::kCaptionX) +
                    QString::fromUtf8(texts::kCaptionEnd) + QString::fromStdString(FormatNumber(x)) +
                    QString::fromUtf8(texts::kCellSeparator) + QString::fromUtf8(texts::kCaptionValue) +
                    QString::fromUtf8(texts::kCaptionEnd) +
                    QString::fromStdString(FormatNumber(value.front()));
    m_pointer->setText(m_pointerText);
}

}  // namespace korvane
