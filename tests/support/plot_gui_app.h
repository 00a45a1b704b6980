#pragma once
// One QApplication for the GUI tests of the plot window and its painter.

#include <QApplication>

namespace korvane::testing {

inline QApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "plot_qt_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: windows the tests leave behind would outlive Qt's own statics at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace korvane::testing
