#pragma once
// The About dialog FrmAbout and the exit screen FrmExit.

class QWidget;

namespace korvane {

// Shows FrmAbout, modeless (one instance; a second call raises it).
void ShowAboutDialog(QWidget* owner);

// Closes FrmAbout if it is loaded.
void CloseAboutDialog();

// Shows the exit screen FrmExit, modeless: it plays the tune, scrolls its text, and a click on it
// ends the program.
void ShowExitScreen();

}  // namespace korvane
