#pragma once
// Line breaks: the program's texts break lines with CR LF; some readers want LF alone.

#include <string>
#include <string_view>

namespace korvane::text {

// The text with every CR LF pair turned into LF; a CR or LF on its own stays.
std::string CrLfToLf(std::string_view text);

}  // namespace korvane::text
