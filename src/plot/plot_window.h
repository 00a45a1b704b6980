#pragma once
// The plot window FrmFunPicture.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "methods/plot_request.h"

class QFileDialog;
class QWidget;

namespace korvane {

// Closes an open plot window (its drawing is discarded) and shows a new one, modeless and centred,
// which draws `request` with its points in `plotColour` (0x00BBGGRR, red in the low byte), read
// when a drawing starts. Both must outlive the window (they are the main window's).
void ShowPlotWindow(PlotRequest& request, const std::uint32_t& plotColour);

// The open plot window, or nullptr.
QWidget* CurrentPlotWindow();

// Where a picture of the plot window is to be saved: the file and whether it is an SVG picture.
struct PictureFile {
    QString path;
    bool svg = false;
};

// Asks the user for the file a picture is saved to (nothing on Cancel). The program's own chooser
// shows its localised file dialog; tests answer without one. Returns the previous chooser.
using PictureFileChooser = std::function<std::optional<PictureFile>(QWidget* parent)>;
PictureFileChooser SetPictureFileChooser(PictureFileChooser chooser);

// Qt's save dialog with the two picture types, made ready by `prepare` before it is shown.
std::optional<PictureFile> AskPictureFile(QWidget* parent, const std::function<void(QFileDialog&)>& prepare);

// The file a save dialog's answer names: a name ending in .png or .svg keeps its type; any other
// name takes the type of the chosen filter and its extension.
PictureFile PictureFileFor(const QString& chosenName, bool svgFilter);

// The program is closing: the open plot window no longer starts a drawing when it is activated, so
// no message of a stopped drawing can come up over the exit screen.
void EndPlotDrawings();

}  // namespace korvane
