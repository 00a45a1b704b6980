// The plot renderer plugin: paints a drawing with the plot window's painter and returns the picture
// file's bytes. Loaded by korvane-cli only when it writes a picture.

#include "cli/plot_renderer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "methods/application_title.h"
#include "platform/twips.h"
#include "plot/plot_painter.h"  // also the window measures
#include "plot/plot_svg.h"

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

// The picture as vector graphics of the PNG's size, drawn by the window's painter.
bool Svg(const Drawing& drawing, std::string& bytes, std::string& error) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteDrawingSvg(buffer, SurfaceSize(), drawing, kStartPlotColour,
                         QString::fromUtf8(kApplicationTitle))) {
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
