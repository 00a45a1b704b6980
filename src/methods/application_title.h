#pragma once
// The application title, defined once for both front ends: the caption of the main window, the
// application's name, and the title of every input and message box that names none of its own.

#include <string_view>

namespace korvane {

inline constexpr std::string_view kApplicationTitle = "Korvane";

}  // namespace korvane
