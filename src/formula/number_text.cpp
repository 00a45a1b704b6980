#include "formula/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "formula/fp_flags.h"
#include "formula/number_text_internal.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

// The common writer of both number texts: 15 significant digits, plain form for decimal exponents
// -4..14, exponent form otherwise. The short form drops the 0 before the point and puts a blank
// before a number that is not negative.
std::string WriteNumber(double value, bool shortForm) {
    const std::string lead = shortForm ? " " : "";
    if (std::isnan(value)) {
        return lead + "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : lead + "Infinity";
    }
    if (value == 0) {
        return lead + "0";
    }

    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const bool negative = text[0] == '-';
    const std::size_t mark = text.find('e');
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, mark - (negative ? 1 : 0))) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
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
            if (!shortForm) {
                out += '0';
            }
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
    if (magnitude < 10) {
        out += '0';
    }
    out += std::to_string(magnitude);
    return out;
}

__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kPow5[] = {1ULL,
                                   5ULL,
                                   25ULL,
                                   125ULL,
                                   625ULL,
                                   3125ULL,
                                   15625ULL,
                                   78125ULL,
                                   390625ULL,
                                   1953125ULL,
                                   9765625ULL,
                                   48828125ULL,
                                   244140625ULL,
                                   1220703125ULL,
                                   6103515625ULL,
                                   30517578125ULL,
                                   152587890625ULL,
                                   762939453125ULL,
                                   3814697265625ULL,
                                   19073486328125ULL,
                                   95367431640625ULL,
                                   476837158203125ULL,
                                   2384185791015625ULL};

// Powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kDigits15Low = 100'000'000'000'000ULL;  // 10^14
constexpr std::uint64_t kDigits15High = 10 * kDigits15Low;      // 10^15

// Characters of the short number form without its blank: n significant digits, decimal exponent e.
std::size_t ShortTextLength(bool negative, int n, int e) {
    std::size_t length = negative ? 1 : 0;
    if (e >= -4 && e <= 14) {
        if (e >= 0) {
            const int whole = e + 1;
            return length + static_cast<std::size_t>(n <= whole ? whole : n + 1);
        }
        return length + static_cast<std::size_t>(1 + (-e - 1) + n);
    }
    const int magnitude = e < 0 ? -e : e;
    const int exponentDigits = magnitude < 100 ? 2 : 3;
    return length + static_cast<std::size_t>((n == 1 ? 1 : n + 1) + 2 + exponentDigits);
}

}  // namespace

// |x| = m * 2^e exactly. With s = 14 - q, where 10^q <= |x| < 10^(q+1), the 15 significant digits
// are |x| * 10^s = m * 5^s * 2^(e+s) rounded to an integer D: for s in 0..22 the product m * 5^s is
// below 2^107 and the rounding decision is exact. The writer rounds the same exact value to the
// nearest, so D is its digits; an exact tie is left to the writer. The reader then rounds the decimal
// D * 10^-s correctly, and so does the one division D / 10^s, as both operands are exact doubles.
bool formula_detail::QuickSubstitutedX(double x, double& value, std::size_t& length) {
    if (x == 0) {
        value = 0.0;  // a negative zero is written 0 too
        length = 3;
        return true;
    }
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF) {
        return false;
    }
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;
    // floor(log10(2^(e+52))), so q is this or one more.
    int q = ((e + 52) * 78913) >> 18;
    q = q < -8 ? -8 : q > 14 ? 14 : q;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int s = 14 - q;
        const Uint128 p = static_cast<Uint128>(m) * kPow5[s];
        const int shift = -(e + s);
        if (shift <= 0 || shift >= 127) {
            return false;
        }
        const Uint128 whole = p >> shift;
        if (whole >= kDigits15High) {
            if (q == 14) {
                return false;
            }
            ++q;
            continue;
        }
        if (whole < kDigits15Low) {
            if (q == -8) {
                return false;
            }
            --q;
            continue;
        }
        const Uint128 rest = p & ((Uint128{1} << shift) - 1);
        const Uint128 half = Uint128{1} << (shift - 1);
        if (rest == half) {
            return false;
        }
        std::uint64_t digits = static_cast<std::uint64_t>(whole) + (rest > half ? 1 : 0);
        value = static_cast<double>(digits) / kPow10[s];
        if (negative) {
            value = -value;
        }
        int exponent = q;
        int n = 15;
        if (digits == kDigits15High) {
            ++exponent;
            n = 1;
        } else {
            while (digits % 10 == 0) {
                digits /= 10;
                --n;
            }
        }
        length = 2 + ShortTextLength(negative, n, exponent);
        return true;
    }
    return false;
}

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
    std::string t(formula);
    ReplaceEvery(t, "+-", "-");
    ReplaceEvery(t, "-+", "-");
    ReplaceEvery(t, "--", "+");
    ReplaceEvery(t, "++", "+");
    return t;
}

std::string CleanSignsDoubledFirst(std::string_view formula) {
    std::string t(formula);
    ReplaceEvery(t, "++", "+");
    ReplaceEvery(t, "--", "+");
    ReplaceEvery(t, "+-", "-");
    ReplaceEvery(t, "-+", "-");
    return t;
}

}  // namespace korvane
