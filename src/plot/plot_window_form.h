#pragma once
// FrmFunPicture, the plot window, and its drawing surface Picture1.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "methods/plot_request.h"
#include "plot/plot_model.h"

class QMessageBox;
class QWindow;

namespace korvane {

// The window measures, in twips.
inline constexpr double kPlotWindowWidthTwips = 10560;
inline constexpr double kPlotWindowHeightTwips = 7875;

// A drawing surface that keeps its picture in a memory image and repaints from it.
class PlotSurface : public QWidget {
    Q_OBJECT
  public:
    explicit PlotSurface(QWidget* parent = nullptr);

    // Sets the surface to the size, keeping what is drawn at its top-left; new parts are white.
    void SetSurfaceSize(QSize size);

    // Clears the image to white.
    void Clear();

    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_image;
};

class FrmFunPicture : public QWidget {
    Q_OBJECT
  public:
    // The window draws the program's single request; the request must outlive it.
    explicit FrmFunPicture(PlotRequest& request, QWidget* parent = nullptr);

    PlotSurface* Picture1() const { return m_picture; }

    // The last drawing made on activation, if any.
    const std::optional<Drawing>& LastDrawing() const { return m_lastDrawing; }

    // From now on activations draw nothing.
    void EndDrawings() { m_ended = true; }

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void formActivate();
    void onFocusWindowChanged(QWindow* focus);
    QSize OuterSize() const;
    void FitFrameOnce();

    PlotRequest& m_request;
    PlotSurface* m_picture;
    std::optional<Drawing> m_lastDrawing;
    QPointer<QMessageBox> m_box;
    bool m_armed = true;  // the next activation comes from another window of the program
    bool m_drawing = false;
    bool m_ended = false;  // the program is closing
    bool m_sized = false;  // the frame has been taken into the window measures
};

}  // namespace korvane
