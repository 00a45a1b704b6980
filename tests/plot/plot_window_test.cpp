/*
 * Shows plots in real windows and checks them from outside: a test fills a PlotRequest, opens it,
 * spins the event loop until the request's Mode turns to None, then looks at the surface, the
 * pointer text, the clipboard and the written files. Message boxes are modal, so a watchdog on a
 * timer records and closes them while the test waits, and the tests assert on its record. The
 * window, the point colour, the file chooser and the SVG plugin path are shared by the whole
 * process, so a test puts back what it changed and closes its window. A request must outlive its
 * drawing, because its Mode is the signal that the drawing is complete.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <string>
#include <vector>

#include "methods/expected_texts.h"
#include "methods/run_context.h"
#include "platform/plugin_library.h"
#include "platform/twips.h"
#include "plot/expected_texts.h"
#include "plot/plot_painter.h"
#include "plot/plot_svg_plugin.h"
#include "plot/plot_window.h"
#include "plot/plot_window_form.h"
#include "support/files.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

constexpr char kCaption[] = "散点图";

// Holds copies of the box's properties, so a test can check them after the box is closed.
struct SeenBox {
    std::string text;
    std::string title;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Closes every modal message box that comes up, noting what it showed.
class BoxWatchdog {
  public:
    BoxWatchdog() {
        // The application must exist before m_timer starts, since a QTimer needs the thread's
        // event dispatcher.
        test::Application();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The cast also gives null for a modal widget of another type, which is left open. A
            // box that is not visible is skipped, so one being closed is not noted again.
            if (box == nullptr || !box->isVisible()) return;
            // Read before the click below, which closes the box.
            seen.push_back({box->text().toStdString(), box->windowTitle().toStdString(),
                            static_cast<int>(box->buttons().size()), box->icon()});
            // OK is clicked where there is one, so the code waiting on the box gets an ordinary
            // answer; a box without it is rejected.
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        });
        // The timer also ticks in the nested event loop of a modal box, so a box that blocks the
        // test's own call is still closed.
        m_timer.start(10);
    }
    // In the order the boxes came up. A test with several steps clears it in between, so that each
    // count starts at zero.
    std::vector<SeenBox> seen;

  private:
    // Declared after seen and therefore destroyed first, so no tick can reach a destroyed vector.
    QTimer m_timer;
};

using test::SpinUntil;

// The condition is never met, so events are processed for the whole time. This is how a test gives
// something unwanted the chance to happen.
void Spin(int milliseconds) {
    SpinUntil([] { return false; }, milliseconds);
}

// The colour of plotted points the windows of these tests read, as the main window's would be.
std::uint32_t g_plotColour = 0;

// Returns without waiting for the drawing; a test that needs it spins on request.Mode or calls
// DrawnWindow. A missing window is only noted as a failure here, so callers assert on the pointer
// before using it.
FrmFunPicture* OpenPlotWindow(PlotRequest& request) {
    test::Application();
    ShowPlotWindow(request, g_plotColour);
    auto* window = qobject_cast<FrmFunPicture*>(CurrentPlotWindow());
    EXPECT_NE(window, nullptr);
    return window;
}

// With F(x) = x the expected value at a point is its x. Mode stays Formula until a drawing is
// complete.
PlotRequest IdentityRequest() {
    PlotRequest request;
    request.Formula = "x";
    request.XStart = 0;
    request.XEnd = 100;
    request.Mode = PlotMode::Formula;
    return request;
}

// Counts exact matches only, so blended edge pixels do not count. The alpha byte is compared too,
// which is why callers pass an opaque colour from QColor::rgb().
int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

// The request is left at its defaults, so nothing is plotted and the surface has to be white
// throughout.
TEST(PlotWindow, IsTheCaptionedCentredWindowWithItsSurface) {
    PlotRequest request;
    FrmFunPicture* window = OpenPlotWindow(request);
    ASSERT_NE(window, nullptr);
    // The result is ignored: a window that is never activated costs half a second, and the checks
    // below do not depend on it.
    SpinUntil([window] { return window->isActiveWindow(); }, 500);

    EXPECT_EQ(window->objectName(), "FrmFunPicture");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(kCaption));
    // At 96 dpi a pixel is 15 twips, which makes the design size 704 by 525 pixels.
    const QSize expected(TwipsToPixels(10560), TwipsToPixels(7875));
    EXPECT_EQ(window->frameGeometry().size(), expected);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // QRect::center() rounds to whole pixels, so one pixel of difference in each direction is
    // allowed.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_TRUE(window->windowFlags() & Qt::Window);
    // Equal minimum and maximum sizes would mean a window the user cannot resize.
    EXPECT_NE(window->minimumSize(), window->maximumSize());

    PlotSurface* picture = window->Picture1();
    EXPECT_EQ(picture->objectName(), "Picture1");
    EXPECT_EQ(picture->pos(), QPoint(0, 0));
    // The surface is as large as the frame, title bar included, and not just as large as the
    // client area.
    EXPECT_EQ(picture->size(), window->frameGeometry().size());
    const QImage shown = picture->Picture(picture->size());
    EXPECT_EQ(shown.size(), picture->size());
    EXPECT_EQ(CountPixels(shown, QColor(Qt::white).rgb()), expected.width() * expected.height());
    window->close();
}

TEST(PlotWindow, ACompleteDrawingIsKeptThroughResizeAndActivation) {
    BoxWatchdog watchdog;
    // Red is in the low byte, so 0x0000FF is drawn as QColor(255, 0, 0). The colour is set before
    // the window opens.
    g_plotColour = 0x0000FFu;
    PlotRequest request = IdentityRequest();
    FrmFunPicture* window = OpenPlotWindow(request);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SpinUntil([&request] { return request.Mode == PlotMode::None; }));
    // Reset only after Mode is None, so that the whole drawing is made in red.
    g_plotColour = 0;

    ASSERT_TRUE(window->LastDrawing());
    EXPECT_EQ(window->LastDrawing()->points.size(), 401u);
    const QRgb red = QColor(255, 0, 0).rgb();
    const QImage drawn = window->DrawnPicture();
    EXPECT_EQ(drawn.size(), window->Picture1()->size());
    // Kept for the end of the test, where the same count shows that no point was lost or drawn a
    // second time elsewhere.
    const int redPixels = CountPixels(drawn, red);
    EXPECT_GT(redPixels, 100);

    window->resize(window->width() + 40, window->height() + 30);
    Spin(50);
    EXPECT_EQ(window->Picture1()->size(), window->frameGeometry().size());
    // The image has grown with the window, so it is cut back to the drawing's old rectangle before
    // comparing.
    EXPECT_EQ(window->Picture1()->Image().copy(drawn.rect()), drawn);

    // Shrunk and grown again, the window shows the same drawing: the kept image never shrinks.
    const QSize grown = window->size();
    window->resize(120, 90);
    Spin(50);
    EXPECT_EQ(window->Picture1()->size(), window->frameGeometry().size());
    window->resize(grown);
    Spin(50);
    EXPECT_EQ(window->Picture1()->Image().copy(drawn.rect()), drawn);
    // grab() paints the widget itself, so this checks what is on the screen and not only the kept
    // image. Images of different formats never compare equal, hence the conversion.
    EXPECT_EQ(window->Picture1()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(drawn.rect()),
              drawn);
    // It still has the size it was drawn at, although the surface is now 40 by 30 pixels larger.
    EXPECT_EQ(window->DrawnPicture(), drawn) << "the picture that leaves the window is the drawing";

    // Another window takes the activation, so that the plot window really loses it and gets it
    // back.
    QWidget other;
    other.show();
    other.activateWindow();
    SpinUntil([&other] { return other.isActiveWindow(); }, 500);
    window->activateWindow();
    SpinUntil([window] { return window->isActiveWindow(); }, 500);
    Spin(50);
    EXPECT_EQ(CountPixels(window->Picture1()->Image(), red), redPixels);
    EXPECT_TRUE(watchdog.seen.empty());
    window->close();
}

TEST(PlotWindow, AFaultyFormulaIsReportedOncePerActivationAndRetried) {
    BoxWatchdog watchdog;
    PlotRequest request = IdentityRequest();
    request.Formula = "abc";
    FrmFunPicture* window = OpenPlotWindow(request);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SpinUntil([&watchdog] { return !watchdog.seen.empty(); }));
    // Long enough for about thirty ticks of the watchdog, so a second box would be in the record
    // by now.
    Spin(300);
    ASSERT_EQ(watchdog.seen.size(), 1u);
    EXPECT_EQ(watchdog.seen[0].text, expected::kFaultyFormulaMessage);
    EXPECT_EQ(watchdog.seen[0].title, expected::kApplicationTitle);
    EXPECT_EQ(watchdog.seen[0].buttons, 1);
    EXPECT_EQ(watchdog.seen[0].icon, QMessageBox::NoIcon);
    // The request stays pending after a failure, and so the next activation tries it again.
    EXPECT_EQ(request.Mode, PlotMode::Formula);

    // Coming back from its own message box is no activation by the user.
    window->activateWindow();
    Spin(300);
    EXPECT_EQ(watchdog.seen.size(), 1u);

    QWidget other;
    other.show();
    other.activateWindow();
    SpinUntil([&other] { return other.isActiveWindow(); }, 500);
    window->activateWindow();
    // The wait ends at the second box; the spin and the exact count after it rule out a third.
    ASSERT_TRUE(SpinUntil([&watchdog] { return watchdog.seen.size() >= 2; }));
    Spin(300);
    EXPECT_EQ(watchdog.seen.size(), 2u);
    EXPECT_EQ(request.Mode, PlotMode::Formula);
    window->close();
}

// The plot request of a complete drawing of the pieces over `nodes`, in one of the pieces modes.
PlotRequest PiecesRequest(PlotMode mode, std::vector<double> nodes, int piecesLower, int pieceCount) {
    PlotRequest request;
    request.Mode = mode;
    // Nodes count from 0 and pieces from piecesLower. With nodes 0, 100, 300 and a lower bound of
    // 1, piece 1 runs from 0 to 100 and piece 2 from 100 to 300.
    request.Nodes = BoundedArray<double>(0, std::move(nodes));
    // The pieces share one formula, so their values agree and only the piece number in the pointer
    // text tells them apart.
    request.Pieces = BoundedArray<std::string>(piecesLower, std::vector<std::string>(pieceCount, "x+1"));
    return request;
}

// A drawing that never completes is noted as a failure, and the window is returned all the same.
FrmFunPicture* DrawnWindow(PlotRequest& request) {
    FrmFunPicture* window = OpenPlotWindow(request);
    EXPECT_TRUE(SpinUntil([&request] { return request.Mode == PlotMode::None; }));
    return window;
}

// What the pointer text reads: x, and the value of each curve named there ("" for the one formula).
struct PointerReading {
    double x = 0;
    std::vector<std::pair<QString, double>> values;
};
// Gives nothing unless the whole text has the expected form, so stray words in the tooltip fail a
// test.
std::optional<PointerReading> Read(const QString& text) {
    // "x=1.5，第1段 F(x)=2.5，第2段 F(x)=2.5" gives x = 1.5 and the values {"1", 2.5} and {"2", 2.5}. A
    // repeated group keeps only its last match, so this pattern captures the run of values as a
    // whole and the second one walks through it.
    static const QRegularExpression pattern(
        QStringLiteral("^x=([^，]+)((?:，(?:第\\d+段 )?F\\(x\\)=[^，]+)*)$"));
    static const QRegularExpression value(QStringLiteral("，(?:第(\\d+)段 )?F\\(x\\)=([^，]+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    PointerReading reading{match.captured(1).toDouble(), {}};
    for (auto it = value.globalMatch(match.captured(2)); it.hasNext();) {
        const QRegularExpressionMatch one = it.next();
        // The piece is an empty string when the text names none, as for the single formula.
        reading.values.emplace_back(one.captured(1), one.captured(2).toDouble());
    }
    return reading;
}

// A drawing with a user scale far finer than its pixels in y: the value is read from the formula,
// not from the pointer's height, and rounded to what one pixel resolves.
TEST(PlotWindow, ThePointerReadsXAndTheValueOfTheCurveDrawnThere) {
    struct Case {
        const char* name;
        PlotRequest request;
        double x;
        // In user units, and used only to place the pointer; the expected values do not depend on
        // it.
        double pointerY;
        std::vector<std::pair<QString, double>> values;  // the piece and x + 1, or x*x for the formula
    };
    PlotRequest square = IdentityRequest();
    square.Formula = "x*x";
    square.XEnd = 10;
    // A parabolic piece spans three nodes: over 0, 1, 2, 3, 4 piece 1 covers 0 to 2, piece 2
    // covers 1 to 3 and piece 3 covers 2 to 4. At 1.5 the first two are therefore named, both with
    // 2.5.
    const Case cases[] = {
        {"one formula", square, 5, 80, {{"", 25}}},
        {"one formula, the pointer anywhere in y", square, 5, 0, {{"", 25}}},
        {"first of two pieces", PiecesRequest(PlotMode::Pieces, {0, 100, 300}, 1, 2), 50, 20, {{"1", 51}}},
        {"second of two pieces", PiecesRequest(PlotMode::Pieces, {0, 100, 300}, 1, 2), 200, 20, {{"2", 201}}},
        {"overlapping parabolic pieces",
         PiecesRequest(PlotMode::ParabolicPieces, {0, 1, 2, 3, 4}, 1, 3),
         1.5,
         1,
         {{"1", 2.5}, {"2", 2.5}}},
        {"left of every piece", PiecesRequest(PlotMode::Pieces, {0, 100, 300}, 1, 2), -20, 5, {}},
    };
    BoxWatchdog watchdog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, since drawing changes the request's Mode.
        PlotRequest request = c.request;
        FrmFunPicture* window = DrawnWindow(request);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->HasCompleteDrawing());
        const Drawing& drawing = *window->LastDrawing();
        const QSize size = window->Picture1()->size();
        const std::optional<QPoint> pixel = PixelFor(*drawing.scale, size, c.x, c.pointerY);
        ASSERT_TRUE(pixel);
        const QString text = window->PointerText(*pixel);
        const std::optional<PointerReading> reading = Read(text);
        ASSERT_TRUE(reading) << text.toStdString();
        // The user units that one pixel covers in each direction; the tolerances below are built
        // from them.
        const double unitX = (drawing.scale->right - drawing.scale->left) / size.width();
        const double unitY = (drawing.scale->top - drawing.scale->bottom) / size.height();
        EXPECT_NEAR(reading->x, c.x, unitX);
        ASSERT_EQ(reading->values.size(), c.values.size()) << text.toStdString();
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(reading->values[i].first, c.values[i].first);
            // Computed from the x in the text and not from c.x, so that only the rounding of the
            // value is left, at most half a pixel's worth of y.
            const double exact = c.values[i].first.isEmpty() ? reading->x * reading->x : reading->x + 1;
            EXPECT_NEAR(reading->values[i].second, exact, unitY / 2 + 1e-12) << text.toStdString();
            // Here x itself may be a pixel off. The slope is 2x for x*x and 1 for x+1, and 1 + 2x
            // covers both: at x = 5 the tolerance is 22 * unitX.
            EXPECT_NEAR(reading->values[i].second, c.values[i].second, 2 * unitX * (1 + 2 * c.x));
        }
        EXPECT_LE(text.size(), 60) << "rounded to what the picture resolves";
        // The columns run from 0 to width - 1, so this is the first one outside.
        EXPECT_TRUE(window->PointerText(QPoint(size.width(), 0)).isEmpty()) << "beyond the drawing";

        // The tooltip follows the pointer and nothing is drawn anew.
        const QImage before = window->Picture1()->Image();
        QMouseEvent move(QEvent::MouseMove, QPointF(*pixel), window->Picture1()->mapToGlobal(QPointF(*pixel)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent() delivers at once, which allows the event to live on the stack.
        QApplication::sendEvent(window->Picture1(), &move);
        Spin(50);
        EXPECT_EQ(QToolTip::text(), text);
        EXPECT_EQ(window->Picture1()->Image(), before);
        window->close();
    }
    EXPECT_TRUE(watchdog.seen.empty());
}

// At a node the piece that starts there is the one drawn: the walk samples a piece's start, never
// (but by chance) its end.
TEST(PlotWindow, AtANodeThePointerReadsThePieceTheDrawingSamplesThere) {
    BoxWatchdog watchdog;
    PlotRequest request = PiecesRequest(PlotMode::Pieces, {0, 1, 2}, 1, 2);
    // Makes the curve jump at the node: at x = 1 piece 1 would give 2, but piece 2 gives 11.
    request.Pieces.At(2) = "x+10";
    FrmFunPicture* window = DrawnWindow(request);
    ASSERT_NE(window, nullptr);
    const Drawing& drawing = *window->LastDrawing();
    const QSize size = window->Picture1()->size();
    // Tries every pixel column; the height is left at 0 because the reading does not depend on it.
    for (int px = 0; px < size.width(); ++px) {
        const std::optional<PointerReading> reading = Read(window->PointerText(QPoint(px, 0)));
        ASSERT_TRUE(reading);
        // The user x at the middle of the column. On a scale from -1 to 3 over 400 pixels, column
        // 0 would be at -0.995.
        const double x =
            drawing.scale->left + (px + 0.5) / size.width() * (drawing.scale->right - drawing.scale->left);
        if (x < -1e-9 || x > 2 + 1e-9) continue;
        // Pieces in this mode only meet at the nodes, so two values in one column would be an
        // error.
        ASSERT_LE(reading->values.size(), 1u) << px;
        if (reading->values.empty()) continue;
        // Judged by the x in the text, which is rounded; a reading of exactly 1 belongs to piece
        // 2.
        EXPECT_EQ(reading->values[0].first, reading->x < 1 ? "1" : "2") << reading->x;
    }
    window->close();
    EXPECT_TRUE(watchdog.seen.empty());
}

TEST(PlotWindow, WithoutACompleteDrawingThePictureCannotLeaveAndThePointerReadsNothing) {
    BoxWatchdog watchdog;
    PlotRequest request = IdentityRequest();
    request.Formula = "abc";
    FrmFunPicture* window = OpenPlotWindow(request);
    ASSERT_NE(window, nullptr);
    // The message box shows that the drawing was tried and failed, so the checks below do not
    // merely run too early.
    ASSERT_TRUE(SpinUntil([&watchdog] { return !watchdog.seen.empty(); }));
    EXPECT_FALSE(window->HasCompleteDrawing());
    QMenu* menu = window->CreatePictureMenu();
    for (const char* name : {"CopyPicture", "SavePicture"}) {
        const QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
    }
    EXPECT_TRUE(window->PointerText(QPoint(10, 10)).isEmpty());
    QTemporaryDir dir;
    // Called directly, past the disabled menu entry, so the window's own refusal is tested as
    // well.
    EXPECT_FALSE(window->SavePicture({dir.filePath(QStringLiteral("p.png")), false}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("p.png"))));
    delete menu;
    window->close();
}

// Non-white pixels of the image in the point colour.
QList<QPoint> PixelsIn(const QImage& image, QRgb colour) {
    // Listed row by row from the top left, so two lists are equal exactly when the colour is at
    // the same pixels in both images.
    QList<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) pixels << QPoint(x, y);
    }
    return pixels;
}

QImage Rasterised(const QByteArray& svg, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined contents, and the SVG need not paint its own background.
    image.fill(Qt::white);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QPainter painter(&image);
    // The picture is stretched to the whole image, so its pixels can be compared one by one with a
    // window picture of that size.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

TEST(PlotWindow, ThePictureIsCopiedAndSavedAsPngAndSvgWithTheWindowsPointsAndLabels) {
    BoxWatchdog watchdog;
    g_plotColour = 0x0000FFu;
    PlotRequest request = IdentityRequest();
    FrmFunPicture* window = DrawnWindow(request);
    g_plotColour = 0;
    ASSERT_NE(window, nullptr);
    const QImage shown = window->DrawnPicture();
    const QRgb red = QColor(255, 0, 0).rgb();
    const QList<QPoint> points = PixelsIn(shown, red);
    // Guards the comparison of points below, which two empty lists would pass.
    ASSERT_GT(points.size(), 100);

    QMenu* menu = window->CreatePictureMenu();
    QAction* copy = menu->findChild<QAction*>(QStringLiteral("CopyPicture"));
    QAction* save = menu->findChild<QAction*>(QStringLiteral("SavePicture"));
    ASSERT_TRUE(copy && save);
    EXPECT_EQ(copy->text(), QStringLiteral("复制图片"));
    EXPECT_EQ(save->text(), QString::fromUtf8("保存图片…"));
    EXPECT_TRUE(copy->isEnabled() && save->isEnabled());

    // Emptied first, so that a picture copied earlier cannot pass for this one.
    QApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), shown);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("image/svg+xml")));

    QTemporaryDir dir;
    // Each save takes the next name, first the PNG and then the SVG. An empty list would act as a
    // cancelled choice.
    QStringList chosen = {dir.filePath(QStringLiteral("picture.png")),
                          dir.filePath(QStringLiteral("picture.svg"))};
    // Stands in for the file dialog. It refers to the local list, so the previous chooser has to
    // be back before the test ends.
    const PictureFileChooser saved = SetPictureFileChooser([&chosen](QWidget*) -> std::optional<PictureFile> {
        if (chosen.isEmpty()) return std::nullopt;
        const QString path = chosen.takeFirst();
        return PictureFile{path, path.endsWith(QLatin1String(".svg"))};
    });
    save->trigger();
    save->trigger();
    SetPictureFileChooser(saved);

    const QImage png(dir.filePath(QStringLiteral("picture.png")));
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), shown) << "the PNG is the window's picture";

    QFile svgFile(dir.filePath(QStringLiteral("picture.svg")));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svg = svgFile.readAll();
    const QImage vector = Rasterised(svg, shown.size());
    EXPECT_EQ(PixelsIn(vector, red), points) << "the SVG sets the same points";
    for (const PlotLabel& label : window->LastDrawing()->labels) {
        SCOPED_TRACE(label.text);
        EXPECT_TRUE(svg.contains(QByteArray::fromStdString(label.text).trimmed()));
        // Where the window shows the label, the rasterised SVG shows ink too.
        const std::optional<QPoint> anchor =
            PixelFor(*window->LastDrawing()->scale, shown.size(), label.x, label.y);
        ASSERT_TRUE(anchor);
        // The box the label would fill in the default font, cut to the picture so that pixel()
        // stays in range.
        const QRect area = QRect(*anchor, QFontMetrics(QFont()).size(0, QString::fromStdString(label.text)))
                               .intersected(shown.rect());
        int inkShown = 0;
        int inkVector = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Ink is anything darker than mid-grey. A red point has a grey value of 87 and so
                // counts as well as black text.
                inkShown += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
                inkVector += qGray(vector.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        EXPECT_GT(inkShown, 0);
        // Text is smoothed differently in the two renderings, so up to a factor of two is
        // accepted: 60 dark pixels in the window allow 31 to 119 in the SVG.
        EXPECT_GT(inkVector, inkShown / 2);
        EXPECT_LT(inkVector, inkShown * 2);
    }
    delete menu;
    window->close();
    EXPECT_TRUE(watchdog.seen.empty());
}

// 保存图片… writes as Save does: a read-only picture (also for the superuser) or a target that is not
// a regular file is refused with "操作有误！" and stays as it was; a replaced picture keeps its mode,
// and a symbolic link stays a link.
TEST(PlotWindow, APictureIsSavedByTheRulesOfSave) {
    BoxWatchdog watchdog;
    PlotRequest request = IdentityRequest();
    FrmFunPicture* window = DrawnWindow(request);
    ASSERT_NE(window, nullptr);
    QTemporaryDir dir;
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    // Returns nothing because ASSERT_TRUE needs a void function. The file is flushed and closed
    // when out goes out of scope.
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    const auto modeOf = [](const QString& file) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // Keeps the permission bits and drops the file type.
        return info.st_mode & 0777;
    };
    write(path("read-only.png"), "kept");
    QFile::setPermissions(path("read-only.png"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    write(path("kept-mode.png"), "old");
    QFile::setPermissions(path("kept-mode.png"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    write(path("target.svg"), "old");
    QFile::link(path("target.svg"), path("link.svg"));
    // The name ends in .png, so that only its being a folder can be the reason for the refusal.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));

    QMenu* menu = window->CreatePictureMenu();
    QAction* save = menu->findChild<QAction*>(QStringLiteral("SavePicture"));
    ASSERT_NE(save, nullptr);
    QString chosen;
    const PictureFileChooser saved = SetPictureFileChooser([&chosen](QWidget*) -> std::optional<PictureFile> {
        return PictureFile{chosen, chosen.endsWith(QLatin1String(".svg"))};
    });
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"read-only.png", true}, {"folder.png", true}, {"kept-mode.png", false}, {"link.svg", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        watchdog.seen.clear();
        chosen = path(c.name);
        save->trigger();
        // A refusal ends the wait as soon as its box is noted. A successful save gets 100 ms,
        // about ten ticks, in which an unwanted box would show up.
        SpinUntil([&] { return !watchdog.seen.empty(); }, c.refused ? 3000 : 100);
        ASSERT_EQ(watchdog.seen.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(watchdog.seen[0].text, "操作有误！");
            EXPECT_EQ(watchdog.seen[0].title, expected::kApplicationTitle);
            EXPECT_EQ(watchdog.seen[0].icon, QMessageBox::NoIcon);
            EXPECT_EQ(watchdog.seen[0].buttons, 1);
        }
    }
    SetPictureFileChooser(saved);
    delete menu;
    window->close();

    EXPECT_EQ(test::ReadFile(path("read-only.png").toStdString()), "kept");
    EXPECT_EQ(modeOf(path("read-only.png")), 0440u);
    EXPECT_TRUE(test::ReadFile(path("kept-mode.png").toStdString()).starts_with("\x89PNG"));
    EXPECT_EQ(modeOf(path("kept-mode.png")), 0600u);
    EXPECT_TRUE(QFileInfo(path("link.svg")).isSymLink());
    // The SVG was written through the link into its target.
    EXPECT_TRUE(test::ReadFile(path("target.svg").toStdString()).starts_with("<?xml"));
    // The five are the two PNG files, the folder, the SVG and its link. A temporary file left
    // behind, even a hidden one, would make six.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
}

// Without the SVG plugin an SVG picture is refused with a message that says why, and nothing is
// written; the copy then holds the image alone, and PNG pictures are saved as before.
TEST(PlotWindow, WithoutTheSvgPluginAnSvgPictureIsRefusedAndPngStillWorks) {
    BoxWatchdog watchdog;
    PlotRequest request = IdentityRequest();
    FrmFunPicture* window = DrawnWindow(request);
    ASSERT_NE(window, nullptr);
    // Holds for the whole process until the proper path is set again at the end of the test.
    UseSvgPlugin(QStringLiteral("/nonexistent/korvane-plot-svg.so"));
    QMenu* menu = window->CreatePictureMenu();
    QAction* copy = menu->findChild<QAction*>(QStringLiteral("CopyPicture"));
    QAction* save = menu->findChild<QAction*>(QStringLiteral("SavePicture"));
    ASSERT_TRUE(copy && save);

    QApplication::clipboard()->clear();
    copy->trigger();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasImage());
    EXPECT_FALSE(copied->hasFormat(QStringLiteral("image/svg+xml")));

    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("picture.svg"));
    const PictureFileChooser saved = SetPictureFileChooser([&chosen](QWidget*) -> std::optional<PictureFile> {
        return PictureFile{chosen, chosen.endsWith(QLatin1String(".svg"))};
    });
    save->trigger();
    SpinUntil([&] { return !watchdog.seen.empty(); });
    ASSERT_EQ(watchdog.seen.size(), 1u);
    EXPECT_TRUE(watchdog.seen[0].text.starts_with("无法载入 SVG 图片的组件，图片没有保存！\n"))
        << watchdog.seen[0].text;
    // The message must also name the file that could not be loaded.
    EXPECT_NE(watchdog.seen[0].text.find("/nonexistent/korvane-plot-svg.so"), std::string::npos);
    EXPECT_EQ(watchdog.seen[0].title, expected::kApplicationTitle);
    EXPECT_FALSE(QFileInfo::exists(chosen));

    // Drops the box of the refused SVG, so that the check after the PNG sees new boxes only.
    watchdog.seen.clear();
    chosen = dir.filePath(QStringLiteral("picture.png"));
    save->trigger();
    Spin(100);
    EXPECT_TRUE(watchdog.seen.empty());
    EXPECT_TRUE(test::ReadFile(chosen.toStdString()).starts_with("\x89PNG"));
    SetPictureFileChooser(saved);
    UseSvgPlugin(platform::PluginPath(QStringLiteral("korvane-plot-svg.so")));
    delete menu;
    window->close();
}

TEST(PlotWindow, ASavedPicturesTypeFollowsItsNameElseTheChosenFilter) {
    // A known ending decides in any letter case and keeps its spelling, whatever the filter.
    // Otherwise the filter's ending is added to the whole name: "a.txt" with the SVG filter
    // becomes "a.txt.svg".
    const struct {
        const char* name;
        bool svgFilter;
        const char* path;
        bool svg;
    } cases[] = {
        {"a.png", true, "a.png", false},    {"a.SVG", false, "a.SVG", true}, {"a", false, "a.png", false},
        {"a.txt", true, "a.txt.svg", true}, {"a", true, "a.svg", true},
    };
    for (const auto& c : cases) {
        const PictureFile file = PictureFileFor(QString::fromLatin1(c.name), c.svgFilter);
        EXPECT_EQ(file.path, QString::fromLatin1(c.path)) << c.name;
        EXPECT_EQ(file.svg, c.svg) << c.name;
    }
}

TEST(PlotWindow, ShowingANewRequestReplacesTheWindow) {
    PlotRequest request;
    // A QPointer turns null when its object is deleted, which lets the test see the first window
    // go.
    QPointer<FrmFunPicture> first = OpenPlotWindow(request);
    FrmFunPicture* second = OpenPlotWindow(request);
    // Runs the event loop, so that the first window may also be deleted a little after the second
    // is shown.
    Spin(50);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CurrentPlotWindow(), second);
    EXPECT_TRUE(second->isVisible());
    second->close();
    // After this the second window may be deleted, so its pointer is not used again.
    Spin(50);
    EXPECT_EQ(CurrentPlotWindow(), nullptr);
}

}  // namespace
}  // namespace korvane
