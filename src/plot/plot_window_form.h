#pragma once
// FrmFunPicture, the plot window, and its drawing surface Picture1.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "methods/plot_request.h"
#include "plot/plot_model.h"
#include "plot/plot_painter.h"  // the window measures
#include "plot/plot_window.h"

class QMenu;
class QMessageBox;
class QWindow;

namespace korvane {

// A curve of the drawing that the pointer reads (plot_window.cpp).
struct PointerCurve;

// A drawing surface that keeps its picture in a memory image and repaints from it.
class PlotSurface : public QWidget {
    Q_OBJECT
  public:
    explicit PlotSurface(QWidget* parent = nullptr);

    // Sets the surface to the size, keeping what is drawn at its top-left; new parts are white.
    void SetSurfaceSize(QSize size);

    // Clears the image to white.
    void Clear();

    // The kept image, in device pixels at the screen's ratio; it keeps the largest size it had.
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

    // The top-left part of the image that a surface of `size` (device-independent pixels) shows.
    QImage Picture(QSize size) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_image;
};

class FrmFunPicture : public QWidget {
    Q_OBJECT
  public:
    // The window draws the program's single request with its points in `plotColour` (read when a
    // drawing starts); both must outlive it.
    FrmFunPicture(PlotRequest& request, const std::uint32_t& plotColour, QWidget* parent = nullptr);

    PlotSurface* Picture1() const { return m_picture; }

    // The last drawing made on activation, if any.
    const std::optional<Drawing>& LastDrawing() const { return m_lastDrawing; }

    // From now on activations draw nothing.
    void EndDrawings() { m_ended = true; }

    // A complete drawing is on the surface: the picture can be copied and saved, and the pointer
    // shows its coordinates.
    bool HasCompleteDrawing() const { return m_lastDrawing && m_lastDrawing->Complete(); }

    // The drawing as the surface shows it, at the screen's device pixel ratio.
    QImage DrawnPicture() const;

    // The picture to the clipboard, as an image and as SVG.
    void CopyPicture() const;

    // Asks for a file and saves the picture there, as PNG (the surface's image) or SVG (the drawing
    // drawn anew, so it scales without blur); a failure is reported to the user.
    void SavePictureAs();
    // False when nothing was saved; *pluginError then says why the SVG plugin could not be loaded,
    // or is empty when the failure was another.
    bool SavePicture(const PictureFile& file, QString* pluginError = nullptr) const;

    // What the pointer over this pixel of Picture1 reads: x and the value F(x) of the curve drawn
    // there (for piecewise drawings each piece the drawing samples at x, with its number); empty
    // without a complete drawing.
    QString PointerText(QPoint pixel) const;

    // The context menu of Picture1.
    QMenu* CreatePictureMenu();

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void formActivate();
    void onFocusWindowChanged(QWindow* focus);
    QSize OuterSize() const;
    void FitFrameOnce();

    PlotRequest& m_request;
    const std::uint32_t& m_plotColour;
    PlotSurface* m_picture;
    std::optional<Drawing> m_lastDrawing;
    QSize m_drawnSize;                // the surface's size when the drawing was made
    std::uint32_t m_drawnColour = 0;  // its point colour
    std::shared_ptr<const std::vector<PointerCurve>> m_curves;  // what the pointer reads
    double m_walkDirection = 0;                                 // the sign of the drawing's step
    QPointer<QMessageBox> m_box;
    bool m_armed = true;  // the next activation comes from another window of the program
    bool m_drawing = false;
    bool m_ended = false;  // the program is closing
    bool m_sized = false;  // the frame has been taken into the window measures
};

}  // namespace korvane
