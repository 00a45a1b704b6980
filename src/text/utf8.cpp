/*
 * Decodes and checks UTF-8 one sequence at a time. NextCodePoint holds all the validity rules, and
 * the length and validity checks are built on it. CodePointCount only looks at the top bits of
 * each byte, so its result means something only for well-formed text.
 */
#include "text/utf8.h"

namespace korvane::text {

// `pos` must be below s.size(), as the lead byte is read unchecked. E4 BD A0 starts with 4,
// becomes 0x13D, then 0x4F60.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() - pos < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 yields 0, below 0x800, ED A0 80 a
    // surrogate, and F4 90 80 80 yields 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    pos += length;
    return value;
}

std::size_t ValidUtf8Length(std::string_view bytes) {
    std::size_t pos = 0;
    // The condition itself advances `pos`; a failed read leaves it at the first bad byte.
    while (pos < bytes.size() && NextCodePoint(bytes, pos)) {
    }
    return pos;
}

bool IsValidUtf8(std::string_view bytes) {
    return ValidUtf8Length(bytes) == bytes.size();
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace korvane::text
