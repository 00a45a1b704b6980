#include "formula/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "formula/evaluator_internal.h"
#include "formula/fp_flags.h"

namespace korvane {

namespace {

// The common writer of both number texts: 15 significant digits, plain form for decimal exponents
// -4..14, exponent form otherwise. The short form drops the 0 before the point and puts a blank
// before a number that is not negative.
std::string WriteNumber(double value, bool shortForm) {
    const std::string lead = shortForm ? " " : "";
    if (std::isnan(value)) return lead + "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : lead + "Infinity";
    if (value == 0) return lead + "0";

    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const bool negative = text[0] == '-';
    const std::size_t mark = text.find('e');
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, mark - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(std::string(text.substr(mark + 1)).c_str());

    std::string out = negative ? "-" : lead;
    if (exponent >= -4 && exponent <= 14) {
        if (exponent >= 0) {
            const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out.append(digits, 0, whole);
                out += '.';
                out.append(digits, whole, std::string::npos);
            }
        } else {
            if (!shortForm) out += '0';
            out += '.';
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1, std::string::npos);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

}  // namespace

std::string formula_detail::NumberText(double value, bool shortForm) {
    return WriteNumber(value, shortForm);
}

std::string FormatNumber(double value) {
    return WriteNumber(value, false);
}

std::string FormatShortNumber(double value) {
    return WriteNumber(value, true);
}

std::string CleanSigns(std::string_view formula) {
    using formula_detail::ReplaceAll;
    std::string t = ReplaceAll(formula, "+-", "-");
    t = ReplaceAll(t, "-+", "-");
    t = ReplaceAll(t, "--", "+");
    return ReplaceAll(t, "++", "+");
}

std::string CleanSignsDoubledFirst(std::string_view formula) {
    using formula_detail::ReplaceAll;
    std::string t = ReplaceAll(formula, "++", "+");
    t = ReplaceAll(t, "--", "+");
    t = ReplaceAll(t, "+-", "-");
    return ReplaceAll(t, "-+", "-");
}

}  // namespace korvane
