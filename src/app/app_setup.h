#pragma once
// Application-wide setup shared by the program and its GUI tests.

#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QString>
#include <initializer_list>

class QApplication;
class QFileDialog;
class QWidget;

namespace korvane {

// The CJK face whose forms of the characters shared by Chinese, Japanese and Korean are the
// Simplified-Chinese ones (fonts-noto-cjk).
inline const QString kSimplifiedChineseFace = QStringLiteral("Noto Sans CJK SC");

// The font with its Latin face first and the Simplified-Chinese face for every character that face
// lacks, whatever the locale (fontconfig's own fallback under a locale without Chinese is Japanese).
// Another CJK face among its families is dropped.
QFont WithSimplifiedChineseGlyphs(const QFont& font);

// An icon of the program's resources (icons/NAME.svg, rendered at build time into raw pixels at
// each of the sizes); the toolbar's images come at 16 and 32 pixels.
QIcon ResourceIcon(const QString& name, std::initializer_list<int> sizes = {16, 32});

// The program's icon, at the sizes a desktop shows it.
QIcon ProgramIcon();

// The program's locale, Simplified Chinese whatever the system's: dates, times and numbers that the
// program and Qt's dialogs show are written in it.
QLocale ProgramLocale();

// Names the application, gives it a font that draws Chinese in Simplified-Chinese forms, sets its icon, makes
// the program's locale the default one and loads Qt's own Simplified-Chinese texts (file, message, input,
// font and colour dialogs) when they are installed.
void SetUpApplication(QApplication& app);

// Once `window` has been painted for the first time, loads on a thread of its own what the exit
// screen needs (the FluidSynth plugin), so that neither the first paint nor the tune waits for it.
// With KORVANE_QUIT_AFTER_FIRST_PAINT set in the environment the program ends there instead:
// scripts/compare-startup times the start-up so.
void AfterFirstPaint(QWidget& window);

// Makes a Qt file dialog show sizes, types and dates in the program's locale, in columns that fit them.
void LocaliseFileDialog(QFileDialog& dialog);

}  // namespace korvane
