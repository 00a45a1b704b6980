#pragma once
// The application title of the shell's windows and boxes, from its one home.

#include <QString>

#include "methods/application_title.h"

namespace korvane {

// The caption of the main window, the product title of the About dialog and the exit screen, and
// the title of every box that names none of its own, the plot window's among them.
inline QString ApplicationTitle() {
    return QString::fromUtf8(kApplicationTitle);
}

}  // namespace korvane
