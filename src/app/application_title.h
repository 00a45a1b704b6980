#pragma once
// The application title of the shell's windows and boxes, from its one home.

#include <QString>

#include "methods/application_title.h"

namespace korvane {

// The caption of the main window, the product title of the About dialog and the exit screen, and
// the title of every box that names none of its own.
inline QString ApplicationTitle() {
    return QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size()));
}

}  // namespace korvane
