#include "plot/plot_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "methods/run_context.h"
#include "platform/twips.h"
#include "plot/plot_painter.h"
#include "plot/plot_window_form.h"

namespace korvane {

namespace {

constexpr char kPlotWindowCaption[] = "散点图";

QPointer<FrmFunPicture>& OpenWindow() {
    static QPointer<FrmFunPicture> window;
    return window;
}

QSize WindowSizeInPixels() {
    return {TwipsToPixels(kPlotWindowWidthTwips), TwipsToPixels(kPlotWindowHeightTwips)};
}

}  // namespace

std::uint32_t& PlotColour() {
    static std::uint32_t colour = 0;
    return colour;
}

PlotSurface::PlotSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotSurface::SetSurfaceSize(QSize size) {
    resize(size);
    if (m_image.size() == size) return;
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(ScreenDpi() / 0.0254));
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

void PlotSurface::Clear() {
    m_image.fill(Qt::white);
    update();
}

void PlotSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_image);
}

FrmFunPicture::FrmFunPicture(PlotRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window), m_request(request), m_picture(new PlotSurface(this)) {
    setObjectName(QStringLiteral("FrmFunPicture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(kPlotWindowCaption));
    resize(WindowSizeInPixels());
    m_picture->move(0, 0);
    m_picture->SetSurfaceSize(OuterSize());
    m_picture->Clear();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &FrmFunPicture::onFocusWindowChanged);
}

QSize FrmFunPicture::OuterSize() const {
    return frameGeometry().size();
}

// The measures are those of the whole window, frame included: once the frame is known, the inner
// size gives way to it.
void FrmFunPicture::FitFrameOnce() {
    if (m_sized || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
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
    if (focus == nullptr || focus == windowHandle()) return;
    if (m_box && focus == m_box->windowHandle()) return;
    m_armed = true;
}

bool FrmFunPicture::event(QEvent* event) {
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
    std::optional<Drawing> drawing = DrawPlotRequest(m_request);
    if (!drawing) return;
    m_drawing = true;
    PaintDrawing(m_picture->Image(), *drawing, PlotColour());
    m_picture->update();
    m_lastDrawing = std::move(drawing);
    if (!m_lastDrawing->Complete()) {
        m_picture->repaint();
        m_box = new QMessageBox(QMessageBox::NoIcon,
                                QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()),
                                QString::fromStdString(m_lastDrawing->message), QMessageBox::Ok, this);
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->exec();
    }
    m_drawing = false;
}

void ShowPlotWindow(PlotRequest& request) {
    if (QPointer<FrmFunPicture>& old = OpenWindow()) old->close();
    auto* window = new FrmFunPicture(request);
    OpenWindow() = window;
    QRect frame(QPoint(0, 0), WindowSizeInPixels());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
    window->show();
    window->activateWindow();
}

QWidget* CurrentPlotWindow() {
    return OpenWindow().data();
}

void EndPlotDrawings() {
    if (FrmFunPicture* window = OpenWindow()) window->EndDrawings();
}

}  // namespace korvane
