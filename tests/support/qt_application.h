#pragma once
// The one QApplication of a GUI test program.

#include <QApplication>
#include <functional>

namespace korvane::test {

// Made on first use and never destroyed: windows a test leaves behind would outlive Qt's own
// statics at exit.
QApplication& Application();

// Runs the event loop until the condition holds or the time is up; whether it holds.
bool SpinUntil(const std::function<bool()>& done, int milliseconds = 3000);

}  // namespace korvane::test
