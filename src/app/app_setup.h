#pragma once
// Application-wide setup shared by the program and its GUI tests.

#include <QLocale>

class QApplication;
class QFileDialog;

namespace korvane {

// The program's locale, Simplified Chinese whatever the system's: dates, times and numbers that the
// program and Qt's dialogs show are written in it.
QLocale ProgramLocale();

// Names the application, sets its icon, makes the program's locale the default one and loads Qt's
// own Simplified-Chinese texts (file, message, input, font and colour dialogs) when they are installed.
void SetUpApplication(QApplication& app);

// Makes a Qt file dialog show sizes, types and dates in the program's locale, in columns that fit them.
void LocaliseFileDialog(QFileDialog& dialog);

}  // namespace korvane
