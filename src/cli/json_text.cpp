#include "cli/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvane::cli {

namespace {

// The byte length of the well-formed UTF-8 sequence at the start of s (no overlong forms, no
// surrogates); 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view s) {
    const auto c = static_cast<unsigned char>(s[0]);
    std::size_t length = 0;
    unsigned lowest = 0;
    unsigned code = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2, lowest = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, lowest = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, lowest = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto cc = static_cast<unsigned char>(s[k]);
        if ((cc & 0xC0) != 0x80) return 0;
        code = (code << 6) | (cc & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (const std::size_t length = Utf8SequenceLength(s.substr(i))) {
                out.append(s.substr(i, length));
                i += length - 1;
            } else {
                out += "\\ufffd";
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string JsonNumber(double v) {
    if (std::isnan(v)) return "\"NaN\"";
    if (std::isinf(v)) return v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string DrawingNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buffer[48];
    if (v == std::floor(v) && std::fabs(v) <= 9007199254740992.0) {
        std::snprintf(buffer, sizeof buffer, "%.0f", v == 0 ? 0.0 : v);
        return buffer;
    }
    // The shortest digits d1 d2 ... dn and the exponent e of d1.d2...dn × 10^e.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits(text.substr(0, e));
    if (digits.size() > 1) digits.erase(1, 1);
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int count = static_cast<int>(digits.size());
    const int point = exponent + 1;  // digits before the decimal point in the plain form

    const int magnitude = std::abs(exponent);
    const int exponentLength = 2 + (magnitude >= 100 ? 3 : 2);
    const int scientificLength = count + (count > 1 ? 1 : 0) + exponentLength;
    const int plainLength = point <= 0 ? 2 - point + count : point >= count ? point : count + 1;

    std::string out = v < 0 ? "-" : "";
    if (plainLength <= scientificLength) {
        if (point <= 0) {
            out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (point >= count) {
            out += digits + std::string(static_cast<std::size_t>(point - count), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                   digits.substr(static_cast<std::size_t>(point));
        }
    } else {
        out += digits.substr(0, 1);
        if (count > 1) out += "." + digits.substr(1);
        std::snprintf(buffer, sizeof buffer, "e%c%02d", exponent < 0 ? '-' : '+', magnitude);
        out += buffer;
    }
    return out;
}

}  // namespace korvane::cli
