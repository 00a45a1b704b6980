#pragma once
// What the fuzz targets share: a failed property ends the run with its description, and the line
// ends of the program's texts.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvane::fuzz {

inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// Every CR is followed by LF and every LF follows a CR.
inline bool HasCrLfLineEnds(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return true;
}

}  // namespace korvane::fuzz
