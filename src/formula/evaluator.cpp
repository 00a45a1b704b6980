#include "formula/evaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "formula/evaluator_internal.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "text/text_passes.h"

namespace korvane {

using namespace formula_detail;

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The characters LeadingNumber skips wherever they stand.
bool IsIgnored(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::string RemoveChars(std::string_view text, std::string_view chars) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (chars.find(c) == std::string_view::npos) {
            out.push_back(c);
        }
    }
    return out;
}

// Hexadecimal or octal digits read as an unsigned value, correctly rounded; too many give infinity.
double RadixValue(std::string_view digits, int radix) {
    std::string hex;
    if (radix == 16) {
        hex.assign(digits);
    } else {
        std::string bits;
        bits.reserve(digits.size() * 3);
        for (char c : digits) {
            const int d = c - '0';
            bits.push_back((d & 4) ? '1' : '0');
            bits.push_back((d & 2) ? '1' : '0');
            bits.push_back((d & 1) ? '1' : '0');
        }
        bits.insert(0, (4 - bits.size() % 4) % 4, '0');
        for (std::size_t i = 0; i < bits.size(); i += 4) {
            const int nibble =
                (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
            hex.push_back("0123456789abcdef"[nibble]);
        }
    }
    const std::size_t first = hex.find_first_not_of('0');
    if (first == std::string::npos) {
        return 0.0;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(hex.data() + first, hex.data() + hex.size(), value, std::chars_format::hex);
    if (result.ec == std::errc::result_out_of_range) {
        return HUGE_VAL;
    }
    return value;
}

// A decimal mantissa ("12.5", ".5", "3.") with an exponent, correctly rounded. Out of range gives
// infinity or 0, by the magnitude of the literal.
double DecimalValue(const std::string& mantissa, long long exponent, const std::string& literal) {
    double value = 0.0;
    const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (result.ec != std::errc::result_out_of_range) {
        return value;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string::npos) {
        return 0.0;
    }
    const long long magnitude =
        first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
    return magnitude + exponent > 0 ? HUGE_VAL : 0.0;
}

// The common case read in place: digits and a point, then an optional E exponent, with nothing
// ignored in between and the value in range. Anything else is left to the general reader.
std::optional<double> PlainDecimal(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool point = false;
    bool anyDigit = false;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    for (; i < n; ++i) {
        if (IsDigit(text[i])) {
            anyDigit = true;
            if (digits < 16) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
            }
            ++digits;
            fraction += point ? 1 : 0;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    std::size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const std::size_t digits = j;
        while (j < n && IsDigit(text[j])) {
            ++j;
        }
        if (j > digits) {
            end = j;
        } else if (j < n && IsIgnored(text[j])) {
            return std::nullopt;
        }
    }
    if (end < n && (IsIgnored(text[end]) || text[end] == 'd' || text[end] == 'D')) {
        return std::nullopt;
    }
    // Up to 15 digits without an exponent: the digits and the power of ten are exact doubles, so the
    // one division rounds the decimal correctly, as from_chars does.
    if (end == i && digits <= 15) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        return static_cast<double>(mantissa) / kPowers[fraction];
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + end, value);
    if (result.ec != std::errc() || result.ptr != text.data() + end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

int EvaluationLimit(std::size_t workingTextLength) {
    constexpr std::size_t kLimit = 5000;
    constexpr std::size_t kMax = 1'000'000'000;
    return static_cast<int>(std::min(kMax, std::max(kLimit, 2 * workingTextLength)));
}

double LeadingNumber(std::string_view text) {
    FpFlagsGuard keepFlags;
    return ReadLeadingNumber(text);
}

double formula_detail::ReadLeadingNumber(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto skip = [&] {
        while (i < n && IsIgnored(text[i])) {
            ++i;
        }
    };
    skip();
    if (i < n && text[i] == '&') {
        ++i;
        skip();
        if (i >= n) {
            return 0.0;
        }
        const char kind = text[i];
        const int radix = (kind == 'h' || kind == 'H') ? 16 : (kind == 'o' || kind == 'O') ? 8 : 0;
        if (radix == 0) {
            return 0.0;
        }
        ++i;
        std::string digits;
        for (skip(); i < n; ++i, skip()) {
            const char c = text[i];
            const bool ok =
                radix == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '7');
            if (!ok) {
                break;
            }
            digits.push_back(c);
        }
        return RadixValue(digits, radix);
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // No digit or point can follow (an operator's sign before another sign or a bracket): no number.
    if (i < n && !IsDigit(text[i]) && text[i] != '.' && !IsIgnored(text[i])) {
        return 0.0;
    }
    if (const std::optional<double> plain = PlainDecimal(text.substr(i))) {
        return negative ? -*plain : *plain;
    }
    std::string mantissa;
    bool point = false;
    bool anyDigit = false;
    for (skip(); i < n; ++i, skip()) {
        const char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        mantissa.push_back(c);
    }
    if (!anyDigit) {
        return 0.0;
    }
    std::string literal = mantissa;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        ++i;
        skip();
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
            skip();
        }
        std::string expDigits;
        for (; i < n && IsDigit(text[i]); ++i, skip()) {
            expDigits.push_back(text[i]);
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000'000'000LL);
        }
        if (!expDigits.empty()) {
            literal += expNegative ? "e-" : "e";
            literal += expDigits;
            if (expNegative) {
                exponent = -exponent;
            }
        } else {
            exponent = 0;
        }
    }
    const double value = DecimalValue(mantissa, exponent, literal);
    return negative ? -value : value;
}

namespace {

constexpr std::string_view kPiText = "+3.14159265358979";

bool IsLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

bool IsCanonicalFunctionAt(std::string_view t, std::size_t p) {
    static constexpr std::string_view kNames[] = {"sin", "cos", "tan", "eyp", "sqr",
                                                  "abs", "log", "atn", "lgg", "lg2"};
    const std::string_view front = t.substr(p, 3);
    for (const std::string_view name : kNames) {
        if (front == name) {
            return true;
        }
    }
    return false;
}

// The end of the number the evaluator reads at p (sign, digits and points, exponent with what
// follows it), or p when no digit or point follows the optional sign.
std::size_t NumberEnd(std::string_view t, std::size_t p) {
    const std::size_t n = t.size();
    std::size_t q = p;
    if (q < n && (t[q] == '+' || t[q] == '-')) {
        ++q;
    }
    const std::size_t body = q;
    while (q < n && (IsDigit(t[q]) || t[q] == '.')) {
        ++q;
    }
    if (q == body) {
        return p;
    }
    if (q < n && (t[q] == 'E' || t[q] == 'e')) {
        std::size_t r = q + 1;
        if (r < n && (t[r] == '+' || t[r] == '-')) {
            ++r;
        }
        if (r < n && IsDigit(t[r])) {
            q = r;
            while (q < n && (IsDigit(t[q]) || t[q] == '.')) {
                ++q;
            }
        }
    }
    return q;
}

}  // namespace

void formula_detail::BracketUnarySigns(std::string& canonical) {
    const std::string_view t = canonical;
    const std::size_t n = t.size();
    const auto startsOperand = [&](std::size_t p) {
        return p < n && (IsLowerLetter(t[p]) || t[p] == '(' || t.substr(p, kPiText.size()) == kPiText);
    };
    const auto isUnary = [&](std::size_t i) {
        return i > 0 && (t[i] == '+' || t[i] == '-') &&
               std::string_view("(*/\\^").find(t[i - 1]) != std::string_view::npos && startsOperand(i + 1);
    };
    std::size_t first = 1;
    while (first < n && !isUnary(first)) {
        ++first;
    }
    if (first >= n) {
        return;
    }

    // Positions are those of the text as given; the insertions are collected and written at the end.
    // The end of the group each "(" opens: after its matching ")", or the end of the text.
    std::vector<std::size_t> groupEnd(n, n);
    std::vector<std::size_t> open;
    for (std::size_t p = 0; p < n; ++p) {
        if (t[p] == '(') {
            open.push_back(p);
        } else if (t[p] == ')' && !open.empty()) {
            groupEnd[open.back()] = p + 1;
            open.pop_back();
        }
    }
    // For a sign that becomes "(0" and the sign, the end of its operand and "^" chain, where its ")"
    // goes; a sign that only gets a "0" in front is marked with 0.
    const std::size_t untouched = n + 1;
    std::vector<std::size_t> bracketEnd(n, untouched);
    std::vector<std::size_t> closers(n + 1, 0);
    std::size_t inserted = 0;

    // An operand at p: a group (a sign already bracketed counts as one), x or another letter, the
    // pi text, or a function name with its own operand; after a function name or "^" also a number.
    const auto operandEnd = [&](std::size_t p, bool numberAllowed) {
        while (p < n) {
            if (bracketEnd[p] != untouched && bracketEnd[p] != 0) {
                return bracketEnd[p];
            }
            if (t[p] == '(') {
                return groupEnd[p];
            }
            if (t.substr(p, kPiText.size()) == kPiText) {
                return NumberEnd(t, p);
            }
            if (IsCanonicalFunctionAt(t, p)) {
                p += 3;
                numberAllowed = true;
                continue;
            }
            if (IsLowerLetter(t[p])) {
                return p + 1;
            }
            return numberAllowed ? NumberEnd(t, p) : p;
        }
        return p;
    };

    // Right to left, so that a sign inside the operand of another is bracketed first.
    for (std::size_t i = n - 1; i >= first; --i) {
        if (!isUnary(i)) {
            continue;
        }
        ++inserted;
        if (t[i - 1] == '(') {
            bracketEnd[i] = 0;
            continue;
        }
        std::size_t end = operandEnd(i + 1, false);
        while (end < n && t[end] == '^') {
            end = operandEnd(end + 1, true);
        }
        bracketEnd[i] = end;
        ++closers[end];
    }

    std::string out;
    out.reserve(n + 3 * inserted);
    for (std::size_t p = 0; p <= n; ++p) {
        out.append(closers[p], ')');
        if (p == n) {
            break;
        }
        if (bracketEnd[p] == 0) {
            out.push_back('0');
        } else if (bracketEnd[p] != untouched) {
            out.append("(0");
        }
        out.push_back(t[p]);
    }
    canonical = std::move(out);
}

namespace {

bool IsSign(char c) {
    return c == '+' || c == '-';
}

// Characters after which a sign is never marked as an operator.
bool OperatorBeforeSign(char c) {
    return c == '(' || c == '*' || c == '/' || c == '^';
}

// Whether NormaliseQuickly can take the text: only digits, points, E, x and + - * / ^ ( ); no sign
// next to another sign; after ( * / ^ a sign only before a digit or a point (no unary sign to
// bracket). Counts the signs in `signs`.
bool QuicklyNormalisable(std::string_view t, std::size_t& signs) {
    const std::size_t n = t.size();
    signs = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const char c = t[k];
        if (IsDigit(c) || c == '.' || c == 'E' || c == 'x' || c == '*' || c == '/' || c == '^' || c == '(' ||
            c == ')') {
            continue;
        }
        if (!IsSign(c)) return false;
        ++signs;
        const bool numberAfter = k + 1 < n && (IsDigit(t[k + 1]) || t[k + 1] == '.');
        if (k + 1 < n && IsSign(t[k + 1])) return false;
        if (k > 0 && OperatorBeforeSign(t[k - 1]) && !numberAfter) return false;
    }
    return true;
}

}  // namespace

bool formula_detail::NormaliseQuickly(std::string& text) {
    const std::string_view t = text;
    std::size_t signs = 0;
    if (!QuicklyNormalisable(t, signs)) return false;
    const std::size_t n = t.size();
    // An E stays upper case before a sign only; a sign after anything but ( * / ^ or that E, before a
    // number or the end, is marked with a "+".
    const auto lowered = [&](std::size_t k) {
        return t[k] != 'E' || (k + 1 < n && IsSign(t[k + 1])) ? t[k] : 'e';
    };
    // At most a mark per sign and a leading "0" are added; the text is written in place, then cut.
    std::string out(n + signs + 1, '\0');
    char* w = out.data();
    if (n >= 2 && IsSign(t[0]) && (t[1] == 'x' || lowered(1) == 'e' || t[1] == '(')) *w++ = '0';
    for (std::size_t k = 0; k < n; ++k) {
        const char c = lowered(k);
        *w++ = c;
        if (!IsSign(c) || k == 0) continue;
        const bool numberAfter = k + 1 >= n || IsDigit(t[k + 1]) || t[k + 1] == '.';
        if (numberAfter && !OperatorBeforeSign(t[k - 1]) && t[k - 1] != 'E') *w++ = '+';
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    text = std::move(out);
    return true;
}

void NormaliseFormula(std::string& text) {
    if (formula_detail::NormaliseQuickly(text)) return;
    formula_detail::NormaliseInFull(text);
}

void formula_detail::NormaliseInFull(std::string& text) {
    std::string t = text;
    ReplaceEvery(t, "f(x)=", "");
    ReplaceEvery(t, "f(x)", "");
    if (const std::size_t eq = t.find('='); eq != std::string::npos) {
        t.resize(eq);
    }

    std::string lowered;
    lowered.reserve(t.size());
    for (char c : t) {
        if (c == ' ') {
            continue;
        }
        lowered.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    t = std::move(lowered);
    ReplaceEvery(t, "e+", "E+");
    ReplaceEvery(t, "e-", "E-");
    t = RemoveChars(t, "\r\n");

    // A sign followed by a number (or by nothing) is an operator unless it opens the text or follows
    // another sign, "(" or one of * / \ ^: mark it with a "+" after it. The character after a sign
    // is never itself taken as a sign.
    std::string marked;
    marked.reserve(t.size() + t.size() / 4);
    for (std::size_t j = 0; j < t.size();) {
        const char c = t[j];
        if (c != '+' && c != '-') {
            marked.push_back(c);
            ++j;
            continue;
        }
        const bool numberAfter = j + 1 >= t.size() || IsDigit(t[j + 1]) || t[j + 1] == '.';
        const bool operatorBefore =
            j > 0 && std::string_view("+-(*/\\^").find(t[j - 1]) == std::string_view::npos;
        marked.push_back(c);
        if (numberAfter && operatorBefore) {
            marked.push_back('+');
        }
        if (j + 1 < t.size()) {
            marked.push_back(t[j + 1]);
        }
        j += 2;
    }

    t = std::move(marked);
    ReplaceEvery(t, "pi", "+3.14159265358979");
    if (t.size() >= 2 && (t[0] == '+' || t[0] == '-') && ((t[1] >= 'a' && t[1] <= 'z') || t[1] == '(')) {
        t.insert(0, 1, '0');
    }
    ReplaceEvery(t, "exp", "eyp");
    ReplaceEvery(t, "log10", "lgg");
    ReplaceEvery(t, "log2", "lg2");
    ReplaceEvery(t, "E-+", "E-");
    ReplaceEvery(t, "E++", "E+");
    text = std::move(t);
    BracketUnarySigns(text);
}

namespace formula_detail {

Relation CodeRelation(std::uint8_t top, char next) {
    std::size_t column = 0;
    switch (next) {
        case '+':
            column = 0;
            break;
        case '-':
            column = 1;
            break;
        case '*':
            column = 2;
            break;
        case '/':
            column = 3;
            break;
        case '\\':
            column = 4;
            break;
        case '^':
            column = 5;
            break;
        case '(':
            column = 6;
            break;
        case ')':
            column = 7;
            break;
        case '#':
            column = 8;
            break;
        default:
            return Relation::None;
    }
    constexpr Relation L = Relation::Less, E = Relation::Equal, G = Relation::Greater, N = Relation::None;
    static constexpr Relation kAddSub[] = {G, G, L, L, L, L, L, G, G};
    static constexpr Relation kMulDiv[] = {G, G, G, G, G, L, L, G, G};
    static constexpr Relation kPower[] = {G, G, G, G, G, G, L, G, G};
    static constexpr Relation kParen[] = {L, L, L, L, L, L, L, E, N};
    static constexpr Relation kEnd[] = {L, L, L, L, L, L, L, N, E};
    if (IsFunctionCode(top)) {
        return kPower[column];
    }
    switch (top) {
        case '+':
        case '-':
            return kAddSub[column];
        case '*':
        case '/':
        case '\\':
            return kMulDiv[column];
        case '^':
            return kPower[column];
        case '(':
            return kParen[column];
        case '#':
            return kEnd[column];
        default:
            return Relation::None;
    }
}

namespace {
constexpr std::string_view kFunctionNames[] = {"sin", "cos", "tan", "exp", "sqr",
                                               "abs", "log", "atn", "lgg", "lg2"};
}  // namespace

std::uint8_t FunctionAt(std::string_view text) {
    if (text.size() < 3) {
        return 0;
    }
    const std::string_view front = text.substr(0, 3);
    for (std::size_t k = 0; k < std::size(kFunctionNames); ++k) {
        if (front == kFunctionNames[k]) {
            return static_cast<std::uint8_t>(kSin + k);
        }
    }
    return 0;
}

double ApplyFunctionCode(std::uint8_t code, double a) {
    double r = 0.0;
    switch (code) {
        case kSin:
            r = std::sin(a);
            break;
        case kCos:
            r = std::cos(a);
            break;
        case kTan:
            r = std::tan(a);
            break;
        case kExp:
            r = std::exp(a);
            break;
        case kSqr:
            r = std::sqrt(a);
            break;
        case kAbs:
            r = std::fabs(a);
            break;
        case kLog:
            r = std::log(a);
            break;
        case kAtn:
            r = std::atan(a);
            break;
        case kLgg:
            r = std::log(a) / 2.30258509299405;
            break;
        case kLg2:
            r = std::log(a) / 0.693147180559945;
            break;
        default:
            return 0.0;
    }
    // Like the power, a function never hands on an infinite or undefined value: a result that cannot
    // be formed (square root or logarithm out of its domain, exp overflowing, any non-finite result)
    // gives 0.
    return std::isfinite(r) ? r : 0.0;
}

std::size_t NumberLength(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < n && (IsDigit(text[i]) || text[i] == '.')) {
        ++i;
    }
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < n && IsDigit(text[j])) {
            i = j;
            while (i < n && (IsDigit(text[i]) || text[i] == '.')) {
                ++i;
            }
        }
    }
    return i;
}

std::string WorkingText(std::string_view canonical, std::string_view xText,
                        std::vector<std::size_t>* xPositions) {
    std::string t;
    WriteWorkingText(t, canonical, xText, xPositions);
    return t;
}

void WriteWorkingText(std::string& t, std::string_view canonical, std::string_view xText,
                      std::vector<std::size_t>* xPositions) {
    t.clear();
    const std::size_t xCount = static_cast<std::size_t>(std::count(canonical.begin(), canonical.end(), 'x'));
    t.reserve(canonical.size() + 1 + xCount * xText.size());
    for (std::size_t i = 0; i < canonical.size();) {
        // The characters up to the next x or e are copied as they stand, in one go.
        std::size_t plain = i;
        while (plain < canonical.size() && canonical[plain] != 'x' && canonical[plain] != 'e') {
            ++plain;
        }
        t.append(canonical, i, plain - i);
        i = plain;
        if (i >= canonical.size()) {
            break;
        }
        if (canonical[i] == 'x') {
            if (xPositions) {
                xPositions->push_back(t.size());
            }
            t.append(xText);
            ++i;
        } else if (canonical[i] == 'e' && canonical.compare(i, 3, "eyp") == 0) {
            t.append("exp");
            i += 3;
        } else {
            t.push_back(canonical[i]);
            ++i;
        }
    }
    t.push_back('#');
}

}  // namespace formula_detail

Relation PrecedenceRelation(std::string_view top, char next) {
    std::uint8_t code = kEmptyTop;
    if (top.size() == 1) {
        code = static_cast<std::uint8_t>(top[0]);
        if (IsFunctionCode(code)) {
            return Relation::None;
        }
    } else if (top.size() == 3) {
        code = FunctionAt(top);
        if (code == 0) {
            return Relation::None;
        }
    } else if (!top.empty()) {
        return Relation::None;
    }
    return CodeRelation(code, next);
}

namespace {

// Rounds to the nearest integer, a half going to the even neighbour.
double RoundHalfEven(double v) {
    const double floor = std::floor(v);
    const double fraction = v - floor;
    if (fraction > 0.5) {
        return floor + 1;
    }
    if (fraction < 0.5) {
        return floor;
    }
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

double IntegerDivide(double a, double b) {
    constexpr double kMin = -2147483648.0;
    constexpr double kMax = 2147483647.0;
    if (!std::isfinite(a) || !std::isfinite(b)) {
        return 0.0;
    }
    const double ra = RoundHalfEven(a);
    const double rb = RoundHalfEven(b);
    if (ra < kMin || ra > kMax || rb < kMin || rb > kMax || rb == 0) {
        return 0.0;
    }
    const std::int64_t quotient =
        static_cast<std::int64_t>(ra) / static_cast<std::int64_t>(rb);  // toward zero
    return static_cast<double>(quotient);
}

}  // namespace

namespace formula_detail {

double OperateUnguarded(double a, char op, double b) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        case '/':
            return a / b;
        case '\\':
            return IntegerDivide(a, b);
        case '^': {
            if (a == 0 && b == 0) {
                return 1.0;
            }
            const double r = std::pow(a, b);
            return std::isfinite(r) ? r : 0.0;
        }
        default:
            return 0.0;
    }
}

std::string SubstitutedX(double x) {
    std::string text = NumberText(x, true);
    if (!text.empty() && text[0] == ' ') {
        text.erase(0, 1);
    }
    return "(" + text + ")";
}

}  // namespace formula_detail

double ApplyOperator(double a, char op, double b) {
    FpFlagsGuard keepFlags;
    return OperateUnguarded(a, op, b);
}

double ApplyFunction(std::string_view name, double a) {
    FpFlagsGuard keepFlags;
    const std::uint8_t code = name.size() == 3 ? FunctionAt(name) : 0;
    return code == 0 ? 0.0 : ApplyFunctionCode(code, a);
}

namespace {

// The interpreter's sink: the operand stack with the values themselves.
struct ValueSink {
    OperandStack stack;
    void Push(double v, std::size_t) { stack.Push(v); }
    void Operator(char op) {
        const double b = stack.Pop();
        const double a = stack.Pop();
        stack.Push(OperateUnguarded(a, op, b));
    }
    void Function(std::uint8_t code) { stack.Push(ApplyFunctionCode(code, stack.Pop())); }
};

}  // namespace

Evaluation EvaluateFormula(std::string_view canonical, double x) {
    FpFlagsGuard keepFlags;
    const std::string t = WorkingText(canonical, SubstitutedX(x));
    Evaluation result;
    result.limit = EvaluationLimit(t.size());
    ValueSink sink;
    result.StepCount = Reduce(t, result.limit, sink);
    result.value = sink.stack.Bottom();
    return result;
}

double ReadNumber(std::string token) {
    NormaliseFormula(token);
    return EvaluateFormula(token, 0.0).value;
}

}  // namespace korvane
