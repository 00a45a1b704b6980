#include "formula/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formula/evaluator.h"
#include "formula/fp_flags.h"
#include "formula/number_text_internal.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kDigits15Low = 100'000'000'000'000ULL;  // 10^14
constexpr std::uint64_t kDigits15High = 10 * kDigits15Low;      // 10^15

// The 15 significant digits of a finite non-zero |value| and its decimal exponent.
struct Digits15 {
    std::uint64_t digits;  // 10^14 <= digits < 10^15
    int exponent;
};

// The digits as the library's correctly rounded scientific form gives them.
Digits15 LibraryDigits(double magnitude) {
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    std::uint64_t digits = static_cast<std::uint64_t>(buffer[0] - '0');
    for (int k = 2; k < 16; ++k) {
        digits = digits * 10 + static_cast<std::uint64_t>(buffer[k] - '0');
    }
    int exponent = 0;
    std::from_chars(buffer + 17 + (buffer[17] == '+' ? 1 : 0), result.ptr, exponent);
    return {digits, exponent};
}

// |x| = m * 2^e exactly. With s = 14 - q, where 10^q <= |x| < 10^(q+1), the 15 significant digits
// are |x| * 10^s rounded to an integer. For s in 0..27 that is m * 5^s * 2^(e+s), below 2^116; for
// s in -24..-1 and |x| below 2^127 it is (m * 2^e) / 10^-s. Either way the rounding is decided
// exactly in 128 bits; an exact tie and other magnitudes are left to the library.
bool ExactDigits(double magnitude, Digits15& out);

Digits15 DigitsOf(double magnitude) {
    Digits15 d{};
    return ExactDigits(magnitude, d) ? d : LibraryDigits(magnitude);
}

// "00" to "99".
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The 15 decimal digits of 10^14 <= digits < 10^15 into out[0..14], two at a time in two halves
// that do not wait on each other.
void WriteDigits(std::uint64_t digits, char* out) {
    std::uint32_t high = static_cast<std::uint32_t>(digits / 100'000'000);  // 7 digits
    std::uint32_t low = static_cast<std::uint32_t>(digits % 100'000'000);   // 8 digits
    for (int k = 6; k >= 0; k -= 2) {
        std::copy_n(&kDigitPairs[std::size_t{2} * (low % 100)], 2, out + 7 + k);
        low /= 100;
    }
    for (int k = 5; k >= 1; k -= 2) {
        std::copy_n(&kDigitPairs[std::size_t{2} * (high % 100)], 2, out + k);
        high /= 100;
    }
    out[0] = static_cast<char>('0' + high);
}

// Writes the number text into out (room for kNumberTextCapacity characters); returns its length.
// 15 significant digits, plain form for decimal exponents -4..14, exponent form otherwise. The
// short form drops the 0 before the point and puts a blank before a number that is not negative.
std::size_t WriteNumber(double value, bool shortForm, char* out) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const std::uint64_t magnitudeBits = bits & ~(std::uint64_t{1} << 63);
    char* p = out;
    const auto put = [&p](std::string_view text) { p = std::copy(text.begin(), text.end(), p); };
    if (magnitudeBits > 0x7FF0'0000'0000'0000ULL) {
        put(shortForm ? " NaN" : "NaN");
        return static_cast<std::size_t>(p - out);
    }
    if (magnitudeBits == 0x7FF0'0000'0000'0000ULL) {
        put(negative ? "-Infinity" : shortForm ? " Infinity" : "Infinity");
        return static_cast<std::size_t>(p - out);
    }
    if (magnitudeBits == 0) {
        put(shortForm ? " 0" : "0");
        return static_cast<std::size_t>(p - out);
    }
    Digits15 d = DigitsOf(std::bit_cast<double>(magnitudeBits));
    char digits[16];
    WriteDigits(d.digits, digits);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }
    if (negative) {
        *p++ = '-';
    } else if (shortForm) {
        *p++ = ' ';
    }
    const std::string_view significant(digits, static_cast<std::size_t>(count));
    const int e = d.exponent;
    if (e >= 0 && e <= 14) {
        const int whole = e + 1;
        put(significant.substr(0, static_cast<std::size_t>(std::min(whole, count))));
        if (count <= whole) {
            p = std::fill_n(p, whole - count, '0');
        } else {
            *p++ = '.';
            put(significant.substr(static_cast<std::size_t>(whole)));
        }
    } else if (e < 0 && e >= -4) {
        if (!shortForm) {
            *p++ = '0';
        }
        *p++ = '.';
        p = std::fill_n(p, -e - 1, '0');
        put(significant);
    } else {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            put(significant.substr(1));
        }
        put(e < 0 ? "E-" : "E+");
        const int magnitude = std::abs(e);
        if (magnitude >= 100) {
            *p++ = static_cast<char>('0' + magnitude / 100);
        }
        *p++ = static_cast<char>('0' + magnitude / 10 % 10);
        *p++ = static_cast<char>('0' + magnitude % 10);
    }
    return static_cast<std::size_t>(p - out);
}

std::string NumberString(double value, bool shortForm) {
    char buffer[kNumberTextCapacity];
    return std::string(buffer, WriteNumber(value, shortForm, buffer));
}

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
                                   2384185791015625ULL,
                                   11920928955078125ULL,
                                   59604644775390625ULL,
                                   298023223876953125ULL,
                                   1490116119384765625ULL,
                                   7450580596923828125ULL};

// Powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// floor(|x| * 10^s) and whether the rest is below (-1), at (0) or above (1) one half; false where
// 128 bits do not hold the exact value.
bool ScaledMagnitude(std::uint64_t m, int e, int s, Uint128& whole, int& half) {
    if (s >= 0) {
        const Uint128 p = static_cast<Uint128>(m) * kPow5[s];
        const int shift = -(e + s);
        if (shift <= 0) {  // |x| * 10^s >= 2^52 * 5^s >= 10^15
            whole = kDigits15High;
            half = -1;
            return true;
        }
        if (shift >= 127) {
            whole = 0;
            half = -1;
            return true;
        }
        whole = p >> shift;
        const Uint128 rest = p & ((Uint128{1} << shift) - 1);
        const Uint128 halfway = Uint128{1} << (shift - 1);
        half = rest < halfway ? -1 : rest == halfway ? 0 : 1;
        return true;
    }
    if (e > 127 - 53) {
        return false;
    }
    const Uint128 numerator = static_cast<Uint128>(m) << (e > 0 ? e : 0);
    const Uint128 denominator = (static_cast<Uint128>(kPow5[-s]) << -s) << (e < 0 ? -e : 0);
    whole = numerator / denominator;
    const Uint128 twice = 2 * (numerator % denominator);
    half = twice < denominator ? -1 : twice == denominator ? 0 : 1;
    return true;
}

bool ExactDigits(double magnitude, Digits15& out) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0) {
        return false;
    }
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;
    int q = ((e + 52) * 78913) >> 18;  // floor(log10(2^(e+52))): q is this or one more
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int s = 14 - q;
        Uint128 whole = 0;
        int half = 0;
        if (s > 27 || s < -24 || !ScaledMagnitude(m, e, s, whole, half)) {
            return false;
        }
        if (whole >= kDigits15High) {
            ++q;
            continue;
        }
        if (whole < kDigits15Low) {
            --q;
            continue;
        }
        if (half == 0) {
            return false;
        }
        const std::uint64_t digits = static_cast<std::uint64_t>(whole) + (half > 0 ? 1 : 0);
        out = digits == kDigits15High ? Digits15{kDigits15Low, q + 1} : Digits15{digits, q};
        return true;
    }
    return false;
}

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
namespace {

// The 15 significant digits of x (10^14 <= digits <= 10^15, 10^15 when the rounding carries into a
// new digit), the decimal exponent q of x and the value the reader gets back from them, decided with
// integer arithmetic for 1E-08 <= |x| < 1E+15; false for exact ties of the rounding, other magnitudes,
// zero and non-finite x.
bool QuickDigits(double x, std::uint64_t& digits, int& q, double& value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF) {
        return false;
    }
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;
    // floor(log10(2^(e+52))), so q is this or one more.
    q = ((e + 52) * 78913) >> 18;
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
        digits = static_cast<std::uint64_t>(whole) + (rest > half ? 1 : 0);
        value = static_cast<double>(digits) / kPow10[s];
        if (negative) {
            value = -value;
        }
        return true;
    }
    return false;
}

}  // namespace

bool formula_detail::QuickSubstitutedX(double x, double& value, std::size_t& length) {
    if (x == 0) {
        value = 0.0;  // a negative zero is written 0 too
        length = 3;
        return true;
    }
    std::uint64_t digits = 0;
    int q = 0;
    if (!QuickDigits(x, digits, q, value)) {
        return false;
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
    length = 2 + ShortTextLength(std::signbit(x), n, exponent);
    return true;
}

double PrintedValue(double value) {
    FpFlagsGuard keepFlags;
    return PrintedValueUnguarded(value);
}

double PrintedValueUnguarded(double value) {
    if (value == 0) {
        return 0.0;  // a negative zero is written 0 too
    }
    // A whole number below 10^15 is written with all its digits and reads back as itself.
    if (std::fabs(value) < 1e15 && value == static_cast<double>(static_cast<std::int64_t>(value))) {
        return value;
    }
    if (!std::isfinite(value)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::uint64_t digits = 0;
    int q = 0;
    double read = 0.0;
    if (QuickDigits(value, digits, q, read)) {
        return read;
    }
    return LeadingNumber(NumberString(value, false));
}

std::string formula_detail::NumberText(double value, bool shortForm) {
    return NumberString(value, shortForm);
}

std::size_t WriteNumberText(double value, bool shortForm, char* out) {
    return WriteNumber(value, shortForm, out);
}

std::string FormatNumber(double value) {
    return NumberString(value, false);
}

std::string FormatShortNumber(double value) {
    return NumberString(value, true);
}

namespace {

bool IsSignCharacter(char c) {
    return c == '+' || c == '-';
}

// The position of the first pair of signs at or after `from` (a sign followed by a sign), or npos;
// sixteen characters at a time where SSE2 is there, as a formula's text runs to megabytes.
std::size_t NextSignPair(std::string_view t, std::size_t from) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i plus = _mm_set1_epi8('+'), minus = _mm_set1_epi8('-');
    const auto signs = [&](const char* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, plus), _mm_cmpeq_epi8(v, minus))));
    };
    for (; i + 17 <= t.size(); i += 16) {
        if (const unsigned pairs = signs(t.data() + i) & signs(t.data() + i + 1); pairs != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(pairs));
        }
    }
#endif
    for (; i + 1 < t.size(); ++i) {
        if (IsSignCharacter(t[i]) && IsSignCharacter(t[i + 1])) return i;
    }
    return std::string_view::npos;
}

// Folds the pairs of signs of t where they stand ("++" and "--" to "+", "+-" and "-+" to "-"), in place,
// up to the first run of three signs; returns whether there was none. Where no three signs stand
// together, every pair is on its own: no replacement makes a new pair, so the passes of any order give
// what this gives. A folded pair's sign stands between non-signs, which no pass touches: after a fold
// that stopped at a run, the passes over t give what they give over the original text.
bool FoldedIsolatedPairs(std::string& t) {
    char* const data = t.data();
    std::size_t written = 0, read = 0;  // t[0, written) is folded; t[read, size) is still to be copied
    const auto keep = [&](std::size_t end) {
        if (written != read) std::memmove(data + written, data + read, end - read);
        written += end - read;
        read = end;
    };
    bool isolated = true;
    for (std::size_t at = NextSignPair(t, 0); at != std::string_view::npos; at = NextSignPair(t, at + 2)) {
        if (at + 2 < t.size() && IsSignCharacter(t[at + 2])) {
            isolated = false;
            break;
        }
        const char sign = t[at] == t[at + 1] ? '+' : '-';
        keep(at);
        data[written++] = sign;
        read = at + 2;
    }
    keep(t.size());
    t.resize(written);
    return isolated;
}

// t with its pairs of signs folded; where runs of three signs stand, by the four replacements in the
// given order (the order decides what such a run becomes).
std::string FoldedSigns(std::string t,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    if (FoldedIsolatedPairs(t)) return t;
    for (const auto& [from, to] : pairs) {
        ReplaceEvery(t, from, to);
    }
    return t;
}

}  // namespace

std::string CleanSigns(std::string formula) {
    return FoldedSigns(std::move(formula), {{"+-", "-"}, {"-+", "-"}, {"--", "+"}, {"++", "+"}});
}

std::string CleanSignsDoubledFirst(std::string formula) {
    return FoldedSigns(std::move(formula), {{"++", "+"}, {"--", "+"}, {"+-", "-"}, {"-+", "-"}});
}

}  // namespace korvane
