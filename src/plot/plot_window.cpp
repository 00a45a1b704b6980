#include "plot/plot_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QToolTip>
#include <QWindow>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/run_context.h"
#include "platform/twips.h"
#include "plot/plot_painter.h"
#include "plot/plot_svg_plugin.h"
#include "plot/plot_window_form.h"
#include "shell/application_title.h"
#include "shell/message_box.h"
#include "shell/shell_texts.h"
#include "text/files.h"

namespace korvane {

// One curve of a drawing: the formula's text over the interval the walk covers, with the program the
// request brought for it or else normalised and compiled when the pointer first asks for its value
// (the drawing itself never waits for that).
struct PointerCurve {
    double from = 0;
    double to = 0;
    int piece = 0;  // 1-based place in drawing order; 0 for the one formula of PlotMode::Formula
    mutable std::string text;
    mutable std::shared_ptr<const CompiledFormula> compiled;

    // Whether the drawing's walk samples this curve at x: a piece from its start up to its end (the
    // next piece starts there), the one formula over its whole interval; a piece walked against the
    // drawing's direction is not drawn at all.
    bool Holds(double x, double direction) const {
        if (piece == 0) return std::min(from, to) <= x && x <= std::max(from, to);
        if ((to - from) * direction < 0) return false;
        return direction >= 0 ? from <= x && x < to : to < x && x <= from;
    }

    std::optional<double> ValueAt(double x) const {
        if (!compiled) {
            NormaliseFormula(text);
            compiled = std::make_shared<const CompiledFormula>(std::move(text));
        }
        const Evaluation y = compiled->Evaluate(x);
        if (y.Faulty()) return std::nullopt;
        return y.value;
    }
};

namespace {

// The chooser that SavePictureAs calls, held in one place so that SetPictureFileChooser can swap
// it. By default it opens the dialog of AskPictureFile with no preparation.
PictureFileChooser& Chooser() {
    static PictureFileChooser chooser = [](QWidget* parent) { return AskPictureFile(parent, {}); };
    return chooser;
}

// Rounds a coordinate to the digits one pixel of the scale can tell apart, so the pointer reads
// 12.346 rather than 12.3456789012345.
double RoundToPixel(double value, double unitsPerPixel) {
    // Written as a negated comparison so that a NaN pixel width is turned away along with zero and
    // negative ones, before the logarithm.
    if (!(unitsPerPixel > 0) || !std::isfinite(value)) return value;
    // Rounding up makes the last digit kept no coarser than a pixel: 0.03 units per pixel gives
    // 1.52, hence 2 decimals.
    const int decimals = static_cast<int>(std::ceil(-std::log10(unitsPerPixel)));
    // A double carries no more than about 15 to 17 significant digits, so rounding to more
    // decimals than this is left out.
    if (decimals > 15) return value;
    // Pixels one unit wide or wider round to a power of ten instead: 30 units per pixel gives -1,
    // a unit of 10, and 1234 becomes 1230.
    if (decimals <= 0) {
        const double unit = std::pow(10.0, -decimals);
        return std::round(value / unit) * unit;
    }
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // The product with the scale can overflow for a huge value; the unrounded value is returned
    // then.
    return std::isfinite(rounded) ? rounded : value;
}

// The QPointer turns null by itself when the window is destroyed, which closing it brings about,
// so callers test it before use.
QPointer<FrmFunPicture>& OpenWindow() {
    static QPointer<FrmFunPicture> window;
    return window;
}

// The curves a request draws, in drawing order: Formula over XStart..XEnd, piece k over
// Nodes(k-1)..Nodes(k) or, for parabolic pieces, Nodes(k-1)..Nodes(k+1); nothing for indices the
// request lacks. Taken before the drawing, which may change the request.
std::vector<PointerCurve> CurvesOf(const PlotRequest& request) {
    std::vector<PointerCurve> curves;
    const auto add = [&curves](double from, double to, int piece, const std::string& text,
                               std::shared_ptr<const CompiledFormula> compiled) {
        curves.push_back({from, to, piece, text, std::move(compiled)});
    };
    // The program the writer kept for piece k, if any.
    const auto pieceProgram = [&request](int k) {
        const auto at = static_cast<std::size_t>(k - request.Pieces.Lower());
        return at < request.CompiledPieces.size() ? request.CompiledPieces[at] : nullptr;
    };
    try {
        if (request.Mode == PlotMode::Formula) {
            add(request.XStart, request.XEnd, 0, request.Formula, request.Compiled);
        } else if (request.Mode == PlotMode::Pieces && !request.Nodes.Empty()) {
            for (int k = request.Nodes.Lower() + 1; k <= request.Nodes.Upper(); ++k) {
                add(request.Nodes.At(k - 1), request.Nodes.At(k), static_cast<int>(curves.size()) + 1,
                    request.Pieces.At(k), pieceProgram(k));
            }
        } else if (request.Mode == PlotMode::ParabolicPieces && !request.Pieces.Empty()) {
            for (int k = request.Pieces.Lower(); k <= request.Pieces.Upper(); ++k) {
                add(request.Nodes.At(k - 1), request.Nodes.At(k + 1), static_cast<int>(curves.size()) + 1,
                    request.Pieces.At(k), pieceProgram(k));
            }
        }
    } catch (const std::out_of_range&) {
        curves.clear();
    }
    return curves;
}

// The direction of the drawing's walk: from the first node to the last, or XStart to XEnd.
double WalkDirection(const PlotRequest& request) {
    if (request.Mode == PlotMode::Formula) return request.XEnd - request.XStart;
    if (request.Nodes.Empty()) return 0;
    return request.Nodes.Values().back() - request.Nodes.Values().front();
}

// The window's outer size: the design size, held within the available area of the screen it opens
// on, so that its title bar stays on the screen at any scale factor.
QSize WindowSizeInPixels() {
    const QSize design(TwipsToPixels(kPlotWindowWidthTwips), TwipsToPixels(kPlotWindowHeightTwips));
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? design.boundedTo(screen->availableGeometry().size()) : design;
}

}  // namespace

PlotSurface::PlotSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    // Tells Qt not to erase the background first; in return paintEvent has to cover the whole
    // widget, which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The image only grows: a window made smaller and larger again shows what it showed before. It is
// kept at the screen's device pixel ratio, so the picture is as sharp as the screen.
void PlotSurface::SetSurfaceSize(QSize size) {
    resize(size);
    const qreal ratio = devicePixelRatioF();
    const QSize kept = m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
    if (!m_image.isNull() && m_image.devicePixelRatio() == ratio && kept.expandedTo(size) == kept) return;
    const QSize grown = m_image.devicePixelRatio() == ratio ? kept.expandedTo(size) : size;
    QImage image(grown * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const int dotsPerMeter = static_cast<int>(std::lround(ScreenDpi() * ratio / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    if (!m_image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, m_image);
    }
    m_image = std::move(image);
    update();
}

QImage PlotSurface::Picture(QSize size) const {
    const qreal ratio = m_image.devicePixelRatio();
    QImage picture = m_image.copy(QRect(QPoint(0, 0), size * ratio));
    picture.setDevicePixelRatio(ratio);
    return picture;
}

void PlotSurface::Clear() {
    m_image.fill(Qt::white);
    update();
}

void PlotSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_image);
}

FrmFunPicture::FrmFunPicture(PlotRequest& request, const std::uint32_t& plotColour, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_request(request),
      m_plotColour(plotColour),
      m_picture(new PlotSurface(this)) {
    setObjectName(QStringLiteral("FrmFunPicture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(texts::kPlotWindowCaption));
    resize(WindowSizeInPixels());
    m_picture->move(0, 0);
    m_picture->SetSurfaceSize(OuterSize());
    m_picture->Clear();
    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &FrmFunPicture::onFocusWindowChanged);
}

// The surface takes the size of the whole window, frame included, so it is larger than the inner
// area by the frame and its right and bottom edges are cut off on screen.
QSize FrmFunPicture::OuterSize() const {
    return frameGeometry().size();
}

// The measures are those of the whole window, frame included: once the frame is known, the inner
// size gives way to it.
void FrmFunPicture::FitFrameOnce() {
    // Called from the show, move and resize events, because the frame's size may become known only
    // after the window is on screen.
    if (m_sized || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    // No difference in either direction means the frame is not known yet; a later event tries
    // again.
    if (frame.width() <= 0 && frame.height() <= 0) return;
    // Set before resizing, because the resize event calls this method again and must find the work
    // done. With a frame of 16 by 39, a wanted 600 by 400 leaves an inner size of 584 by 361.
    m_sized = true;
    resize(WindowSizeInPixels() - frame);
}

void FrmFunPicture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitFrameOnce();
    m_picture->SetSurfaceSize(OuterSize());
}

void FrmFunPicture::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FitFrameOnce();
}

void FrmFunPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitFrameOnce();
    m_picture->SetSurfaceSize(OuterSize());
}

// Another window of the program becoming active arms the next activation; the window itself and
// its own message box do not, so closing that box never starts the drawing again.
void FrmFunPicture::onFocusWindowChanged(QWindow* focus) {
    // A null window means that no window of this program has the focus, so switching to another
    // program and back does not arm a drawing.
    if (focus == nullptr || focus == windowHandle()) return;
    if (m_box && focus == m_box->windowHandle()) return;
    m_armed = true;
}

bool FrmFunPicture::event(QEvent* event) {
    // The arming is used up only when a drawing is queued; while one is in progress the flag stays
    // set for a later activation. The call is queued so that drawing, and the modal box it may
    // open, starts after this event has been handled.
    if (event->type() == QEvent::WindowActivate && m_armed && !m_drawing && !m_ended) {
        m_armed = false;
        QMetaObject::invokeMethod(this, &FrmFunPicture::formActivate, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

// Draws the request when it asks for a drawing; a drawing that stops early shows why and leaves the
// request as it was, so the next activation tries again.
void FrmFunPicture::formActivate() {
    if (m_drawing || m_ended) return;
    std::vector<PointerCurve> curves = CurvesOf(m_request);
    const double direction = WalkDirection(m_request);
    std::optional<Drawing> drawing = DrawPlotRequest(m_request);
    if (!drawing) return;
    m_drawing = true;
    m_curves = std::make_shared<const std::vector<PointerCurve>>(std::move(curves));
    m_walkDirection = direction;
    m_drawnSize = m_picture->size();
    m_drawnColour = m_plotColour;
    m_picture->Clear();
    {
        QPainter painter(&m_picture->Image());
        PaintDrawing(painter, m_drawnSize, *drawing, m_drawnColour);
    }
    m_picture->update();
    m_lastDrawing = std::move(drawing);
    if (!m_lastDrawing->Complete()) {
        m_picture->repaint();
        m_box = MakeMessageBox(this, QString::fromStdString(m_lastDrawing->message), ApplicationTitle(),
                               MessageButtons::Ok, MessageIcon::None)
                    .release();
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->exec();
    }
    m_drawing = false;
}

QImage FrmFunPicture::DrawnPicture() const {
    return m_picture->Picture(m_drawnSize);
}

void FrmFunPicture::CopyPicture() const {
    if (!HasCompleteDrawing()) return;
    auto* data = new QMimeData;
    data->setImageData(DrawnPicture());
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QString pluginError;  // without the plugin the clipboard gets the image alone
    if (WriteDrawingSvgByPlugin(svg, m_drawnSize, *m_lastDrawing, m_drawnColour, windowTitle(),
                                &pluginError)) {
        data->setData(QStringLiteral("image/svg+xml"), svg.data());
    }
    QApplication::clipboard()->setMimeData(data);
}

void FrmFunPicture::SavePictureAs() {
    if (!HasCompleteDrawing()) return;
    const std::optional<PictureFile> file = Chooser()(this);
    if (!file) return;
    QString pluginError;
    if (!SavePicture(*file, &pluginError)) {
        const QString text = pluginError.isEmpty()
                                 ? QString::fromUtf8(texts::kOperationFailed)
                                 : QString::fromUtf8(texts::kSvgPluginMissing).arg(pluginError);
        ShowMessageBox(this, text, ApplicationTitle(), MessageButtons::Ok, MessageIcon::None);
    }
}

// Painted into memory first, then written by the one file writer: a read-only target or one that
// is not a regular file is refused, and the old file stays whole until the new one is complete.
bool FrmFunPicture::SavePicture(const PictureFile& file, QString* pluginError) const {
    if (!HasCompleteDrawing()) return false;
    QBuffer picture;
    picture.open(QIODevice::WriteOnly);
    QString unused;
    const bool painted = file.svg
                             ? WriteDrawingSvgByPlugin(picture, m_drawnSize, *m_lastDrawing, m_drawnColour,
                                                       windowTitle(), pluginError ? pluginError : &unused)
                             : DrawnPicture().save(&picture, "PNG");
    if (!painted) return false;
    const QByteArray& bytes = picture.data();
    return text::WriteFile(QFile::encodeName(file.path).toStdString(),
                           std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        .Ok();
}

// x under the pointer and the value there of each curve the drawing samples at that x, both rounded
// to the digits one pixel of the scale tells apart.
QString FrmFunPicture::PointerText(QPoint pixel) const {
    if (!HasCompleteDrawing() || !m_lastDrawing->scale || !m_curves) return {};
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= m_drawnSize.width() ||
        pixel.y() >= m_drawnSize.height()) {
        return {};
    }
    const PlotScale& scale = *m_lastDrawing->scale;
    const double width = m_drawnSize.width();
    const double unitX = std::abs(scale.right - scale.left) / width;
    const double unitY = std::abs(scale.top - scale.bottom) / m_drawnSize.height();
    const double x = RoundToPixel(scale.left + (pixel.x() + 0.5) / width * (scale.right - scale.left), unitX);
    const auto number = [](double value, double unit) {
        return QString::fromStdString(FormatNumber(RoundToPixel(value, unit)));
    };
    QString text = QStringLiteral("x=") + number(x, unitX);
    for (const PointerCurve& curve : *m_curves) {
        if (!curve.Holds(x, m_walkDirection)) continue;
        const std::optional<double> y = curve.ValueAt(x);
        if (!y) continue;
        text += curve.piece == 0
                    ? QString::fromUtf8(texts::kPointerValue).arg(number(*y, unitY))
                    : QString::fromUtf8(texts::kPointerPieceValue).arg(curve.piece).arg(number(*y, unitY));
    }
    return text;
}

QMenu* FrmFunPicture::CreatePictureMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PictureMenu"));
    QAction* copy =
        menu->addAction(QString::fromUtf8(texts::kCopyPicture), this, &FrmFunPicture::CopyPicture);
    copy->setObjectName(QStringLiteral("CopyPicture"));
    QAction* save =
        menu->addAction(QString::fromUtf8(texts::kSavePicture), this, &FrmFunPicture::SavePictureAs);
    save->setObjectName(QStringLiteral("SavePicture"));
    for (QAction* action : {copy, save}) {
        action->setEnabled(HasCompleteDrawing());
    }
    return menu;
}

// Over Picture1: the context menu, and the pointer's coordinates in a tooltip that follows it. The
// surface itself is left alone, so nothing is redrawn.
bool FrmFunPicture::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_picture) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ContextMenu: {
            QMenu* menu = CreatePictureMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The image is painted at the surface's origin without scaling, so a widget position
            // is also an image pixel.
            const QPoint pixel = move->position().toPoint();
            const QString text = PointerText(pixel);
            if (text.isEmpty()) {
                QToolTip::hideText();
            } else {
                // The one-pixel rectangle ends the tooltip's validity as soon as the pointer
                // leaves that pixel.
                QToolTip::showText(move->globalPosition().toPoint(), text, m_picture,
                                   QRect(pixel, QSize(1, 1)));
            }
            return false;
        }
        case QEvent::Leave:
            QToolTip::hideText();
            return false;
        default:
            return false;
    }
}

void ShowPlotWindow(PlotRequest& request, const std::uint32_t& plotColour) {
    // The old window is closed before the pointer is overwritten, as it could not be reached
    // through OpenWindow afterwards.
    if (QPointer<FrmFunPicture>& old = OpenWindow()) old->close();
    auto* window = new FrmFunPicture(request, plotColour);
    OpenWindow() = window;
    // Centres the outer size, frame included, since move places the frame's corner for a top-level
    // window. Without a screen it goes to the origin.
    QRect frame(QPoint(0, 0), WindowSizeInPixels());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    window->move(frame.topLeft());
    window->show();
    window->activateWindow();
}

std::optional<PictureFile> AskPictureFile(QWidget* parent, const std::function<void(QFileDialog&)>& prepare) {
    QFileDialog dialog(parent, QString::fromUtf8(texts::kSavePicture), QString(),
                       QString::fromUtf8(texts::kPictureFilter));
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (prepare) prepare(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return PictureFileFor(dialog.selectedFiles().first(),
                          dialog.selectedNameFilter().contains(QLatin1String("*.svg")));
}

// Returns the previous chooser, so a caller can put it back later.
PictureFileChooser SetPictureFileChooser(PictureFileChooser chooser) {
    return std::exchange(Chooser(), std::move(chooser));
}

// A png or svg suffix in the name, in either case, wins over the filter: "a.SVG" is an SVG even
// under the PNG filter. Other suffixes count as part of the name, so "graph.v2" under the PNG
// filter becomes "graph.v2.png".
PictureFile PictureFileFor(const QString& chosenName, bool svgFilter) {
    const QString suffix = QFileInfo(chosenName).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("svg")) {
        return {chosenName, suffix == QLatin1String("svg")};
    }
    return {chosenName + (svgFilter ? QStringLiteral(".svg") : QStringLiteral(".png")), svgFilter};
}

QWidget* CurrentPlotWindow() {
    return OpenWindow().data();
}

void EndPlotDrawings() {
    if (FrmFunPicture* window = OpenWindow()) window->EndDrawings();
}

}  // namespace korvane
