// The plot renderer plugin: paints a drawing with the plot window's painter and returns the picture
// file's bytes. Loaded by korvane-cli only when it writes a picture.

#include "cli/plot_renderer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "platform/twips.h"
#include "plot/plot_painter.h"
#include "plot/plot_window_form.h"  // the window measures

namespace korvane::cli {

namespace {

constexpr double kCliDpi = 96.0;
// The plot colour a program starts with (black); the CLI has no display settings to change it.
constexpr std::uint32_t kStartPlotColour = 0;

// Fonts need a GUI application; without a display it runs on the offscreen platform.
bool EnsureGuiApplication(std::string& error) {
    if (QCoreApplication::instance() != nullptr) {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return true;
        error = "plot output needs a GUI application";
        return false;
    }
    const bool hasDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && !hasDisplay) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "korvane-cli";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; destroying it among the exit handlers would outlive Qt's statics.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return application != nullptr;
}

// Keeps Qt's own notes (a missing runtime folder and the like) off standard error while a picture is
// made: standard error carries the run's messages.
class QuietQt {
  public:
    QuietQt() : m_previous(qInstallMessageHandler(&QuietQt::Handle)) {}
    ~QuietQt() { qInstallMessageHandler(m_previous); }
    QuietQt(const QuietQt&) = delete;
    QuietQt& operator=(const QuietQt&) = delete;

  private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    QtMessageHandler m_previous;
};

// The window's surface: its outer size at 96 DPI.
QSize SurfaceSize() {
    return QSize(TwipsToPixels(kPlotWindowWidthTwips, kCliDpi),
                 TwipsToPixels(kPlotWindowHeightTwips, kCliDpi));
}

// The surface with one activation's drawing.
QImage PaintedSurface(const Drawing& drawing) {
    QImage image(SurfaceSize(), QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(kCliDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    PaintDrawing(image, drawing, kStartPlotColour);
    return image;
}

bool Png(const Drawing& drawing, std::string& bytes, std::string& error) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!PaintedSurface(drawing).save(&buffer, "PNG")) {
        error = "the PNG encoder failed";
        return false;
    }
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

// Where (x, y) of the user scale falls on the surface, in fractional pixels, as the window's painter
// places it; nothing when it cannot be formed.
std::optional<QPointF> Position(const PlotScale& scale, QSize size, double x, double y) {
    const double px = (x - scale.left) / (scale.right - scale.left) * size.width();
    const double py = (y - scale.top) / (scale.bottom - scale.top) * size.height();
    if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
    return QPointF(px, py);
}

// The picture as vector graphics, on the pixel grid of the PNG: the axes through the pixels the
// window's lines cover, each point a one-pixel square, the labels as text at the same corners. It
// scales without blur.
bool Svg(const Drawing& drawing, std::string& bytes, std::string& error) {
    const QSize size = SurfaceSize();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(static_cast<int>(kCliDpi));
    generator.setTitle(QStringLiteral("Korvane"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        error = "the SVG generator failed";
        return false;
    }
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (drawing.scale) {
        const PlotScale& scale = *drawing.scale;
        const auto clamp = [](double pixel, int extent) {
            return std::clamp(std::floor(pixel), 0.0, static_cast<double>(std::max(extent - 1, 0))) + 0.5;
        };
        painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap));
        for (const PlotLine& line : drawing.axes) {
            const std::optional<QPointF> from = Position(scale, size, line.from.x, line.from.y);
            const std::optional<QPointF> to = Position(scale, size, line.to.x, line.to.y);
            if (!from || !to) continue;
            painter.drawLine(QPointF(clamp(from->x(), size.width()), clamp(from->y(), size.height())),
                             QPointF(clamp(to->x(), size.width()), clamp(to->y(), size.height())));
        }
        const QColor pointColour = ColourFromPlotColour(kStartPlotColour);
        painter.setPen(Qt::NoPen);
        for (const PlotPoint& point : drawing.points) {
            if (const std::optional<QPoint> pixel = PixelFor(scale, size, point.x, point.y)) {
                painter.fillRect(QRect(*pixel, QSize(1, 1)), pointColour);
            }
        }
        painter.setPen(Qt::black);
        const double reach = 4.0 * std::max(size.width(), size.height());
        for (const PlotLabel& label : drawing.labels) {
            const std::optional<QPointF> at = Position(scale, size, label.x, label.y);
            if (!at) continue;
            const QPointF corner(std::clamp(std::floor(at->x()), -reach, reach),
                                 std::clamp(std::floor(at->y()), -reach, reach));
            painter.drawText(QRectF(corner, QSizeF(reach, reach)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             QString::fromStdString(label.text));
        }
    }
    if (!painter.end()) {
        error = "the SVG generator failed";
        return false;
    }
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

}  // namespace

}  // namespace korvane::cli

extern "C" __attribute__((visibility("default"))) bool korvane_render_picture(
    const korvane::Drawing& drawing, korvane::cli::PictureFormat format, std::string& bytes,
    std::string& error) {
    using namespace korvane::cli;
    const QuietQt quiet;
    if (!EnsureGuiApplication(error)) return false;
    switch (format) {
        case PictureFormat::Png:
            return Png(drawing, bytes, error);
        case PictureFormat::Svg:
            return Svg(drawing, bytes, error);
    }
    error = "unknown picture format";
    return false;
}

static_assert(std::is_same_v<decltype(&korvane_render_picture), korvane::cli::RenderPictureFunction>);
