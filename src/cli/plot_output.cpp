#include "cli/plot_output.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/twips.h"
#include "plot/plot_model.h"
#include "plot/plot_painter.h"
#include "plot/plot_window.h"
#include "plot/plot_window_form.h"

namespace korvane::cli {

namespace {

constexpr double kCliDpi = 96.0;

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

QJsonObject DrawingObject(const Drawing* drawing) {
    QJsonObject object;
    if (drawing != nullptr && drawing->scale) {
        const PlotScale& s = *drawing->scale;
        object["scale"] =
            QJsonObject{{"left", s.left}, {"top", s.top}, {"right", s.right}, {"bottom", s.bottom}};
    } else {
        object["scale"] = QJsonValue::Null;
    }
    object["points"] = drawing != nullptr ? static_cast<qint64>(drawing->points.size()) : 0;
    QJsonArray labels;
    if (drawing != nullptr) {
        for (const PlotLabel& label : drawing->labels) {
            labels.append(
                QJsonObject{{"text", QString::fromStdString(label.text)}, {"x", label.x}, {"y", label.y}});
        }
    }
    object["labels"] = labels;
    object["message"] = drawing != nullptr && !drawing->Complete()
                            ? QJsonValue(QString::fromStdString(drawing->message))
                            : QJsonValue::Null;
    return object;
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

}  // namespace

PlotOutput RenderPlot(PlotRequest& request, const std::string& pngPath) {
    const QuietQt quiet;
    PlotOutput output;
    if (!EnsureGuiApplication(output.error)) return output;

    // The window's surface: its outer size at 96 DPI, cleared, then one activation's drawing.
    const QSize size(TwipsToPixels(kPlotWindowWidthTwips, kCliDpi),
                     TwipsToPixels(kPlotWindowHeightTwips, kCliDpi));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(kCliDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);

    const std::optional<Drawing> drawing = DrawPlotRequest(request);
    if (drawing) PaintDrawing(image, *drawing, PlotColour());
    output.drawingJson = QJsonDocument(DrawingObject(drawing ? &*drawing : nullptr))
                             .toJson(QJsonDocument::Compact)
                             .toStdString();

    if (!image.save(QString::fromStdString(pngPath), "PNG")) {
        output.error = "cannot write " + pngPath;
        return output;
    }
    output.written = true;
    return output;
}

}  // namespace korvane::cli
