#pragma once
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <optional>
#include <string_view>

namespace korvane::text {

// Reads the well-formed UTF-8 sequence at `pos` and advances past it; nothing, and `pos` unmoved,
// when the bytes there are not one.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos);

// The length in bytes of the longest well-formed UTF-8 start of the bytes.
std::size_t ValidUtf8Length(std::string_view bytes);

// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The number of Unicode code points of a UTF-8 text (the bytes that do not continue a sequence).
std::size_t CodePointCount(std::string_view text);

}  // namespace korvane::text
