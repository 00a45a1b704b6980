#pragma once
// The one QApplication of a GUI test program.

#include <QApplication>

namespace korvane::test {

// Made on first use and never destroyed: windows a test leaves behind would outlive Qt's own
// statics at exit.
QApplication& Application();

}  // namespace korvane::test
