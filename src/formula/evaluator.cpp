#include "formula/evaluator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "formula/evaluator_internal.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "formula/number_text_internal.h"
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

// Hexadecimal or octal digits read as an unsigned value, correctly rounded; too many give infinity.
double RadixValue(std::string_view digits, int radix) {
    // Both radixes end up as hexadecimal digits, so from_chars does the only rounding, however
    // many digits there are.
    std::string hex;
    if (radix == 16) {
        hex.assign(digits);
    } else {
        // Each octal digit gives three bits. The zeros go in on the left, so that cutting into
        // groups of four keeps the value: "17" gives 001111, padded to 00001111, then "0f", which
        // is 15.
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
    // An empty or all-zero digit string stops here with 0; from_chars would find nothing to parse
    // in an empty range.
    const std::size_t first = hex.find_first_not_of('0');
    if (first == std::string::npos) {
        return 0.0;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(hex.data() + first, hex.data() + hex.size(), value, std::chars_format::hex);
    // The first digit handed over is not zero, so the value is at least 1 and out of range can
    // only mean too large. from_chars leaves value untouched in that case, hence the explicit
    // infinity.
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
    // from_chars reports overflow and underflow with the same code and does not touch value, so
    // the rest of the function works out which of the two happened.
    if (result.ec != std::errc::result_out_of_range) {
        return value;
    }
    // npos, for a mantissa without a point, becomes the length: the point then counts as standing
    // after the last digit.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string::npos) {
        return 0.0;
    }
    // The power of ten for the mantissa written as 0.d...: "12.5" gives 2, "0.001" gives -2. Only
    // the sign of its sum with the exponent matters, because the value is already known to be out
    // of range: "12.5" with exponent 400 gives 402 and so infinity, "0.001" with -400 gives -402
    // and so 0.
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
            // At most 16 digits are accumulated, which fits 64 bits. The count goes on past that,
            // so a longer number is turned away from the division below and read by from_chars
            // instead.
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
        // Where the exponent digits start. With none there, the E is not part of the number and
        // "2E+" reads as 2. With an ignored character there, digits may still follow, as in "2E
        // 5", and the general reader has to decide.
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
    // An ignored character may stand between two digits of the same number ("2E1 5" is 2E15), and
    // from_chars does not know D as an exponent letter; both need the general reader.
    if (end < n && (IsIgnored(text[end]) || text[end] == 'd' || text[end] == 'D')) {
        return std::nullopt;
    }
    // Up to 15 digits without an exponent: the digits and the power of ten are exact doubles, so the
    // one division rounds the decimal correctly, as from_chars does.
    if (end == i && digits <= 15) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // "12.5" arrives with mantissa 125 and fraction 1, giving 125 / 10. The index cannot pass
        // 15, since fraction never exceeds digits.
        return static_cast<double>(mantissa) / kPowers[fraction];
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + end, value);
    // An out-of-range value is refused here so that DecimalValue can choose between infinity and
    // 0.
    if (result.ec != std::errc() || result.ptr != text.data() + end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Twice the text length, but at least 5000 and at most a thousand million, so the result fits an
// int: a length of 100 gives 5000, a length of 3000 gives 6000.
int EvaluationLimit(std::size_t workingTextLength) {
    constexpr std::size_t kLimit = 5000;
    constexpr std::size_t kMax = 1'000'000'000;
    return static_cast<int>(std::min(kMax, std::max(kLimit, 2 * workingTextLength)));
}

double LeadingNumber(std::string_view text) {
    FpFlagsGuard keepFlags;
    return ReadLeadingNumber(text);
}

namespace {

// Reads a number of LeadingNumber's general form from text, position i onwards, skipping the
// ignored characters wherever they stand.
class SkippingReader {
  public:
    SkippingReader(std::string_view text, std::size_t i) : m_text(text), m_i(i) { Skip(); }

    // The hexadecimal (h) or octal (o) digits after "&", read as an unsigned value.
    double Radix() {
        if (AtEnd()) {
            return 0.0;
        }
        const char kind = m_text[m_i];
        const int radix = (kind == 'h' || kind == 'H') ? 16 : (kind == 'o' || kind == 'O') ? 8 : 0;
        if (radix == 0) {
            return 0.0;
        }
        Advance();
        std::string digits;
        for (; !AtEnd(); Advance()) {
            const char c = m_text[m_i];
            const bool ok =
                radix == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '7');
            if (!ok) {
                break;
            }
            digits.push_back(c);
        }
        return RadixValue(digits, radix);
    }

    // Digits with at most one point, then an exponent (E or D, optional sign, digits); nothing
    // without a digit.
    std::optional<double> Decimal() {
        std::string mantissa;
        bool point = false;
        bool anyDigit = false;
        for (; !AtEnd(); Advance()) {
            const char c = m_text[m_i];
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
            return std::nullopt;
        }
        std::string literal = mantissa;
        const long long exponent = Exponent(literal);
        return DecimalValue(mantissa, exponent, literal);
    }

  private:
    bool AtEnd() const { return m_i >= m_text.size(); }
    void Skip() {
        while (!AtEnd() && IsIgnored(m_text[m_i])) {
            ++m_i;
        }
    }
    void Advance() {
        ++m_i;
        Skip();
    }

    // The exponent part, appended to literal when it has digits; its value, clamped, or 0.
    long long Exponent(std::string& literal) {
        if (AtEnd() || std::string_view("eEdD").find(m_text[m_i]) == std::string_view::npos) {
            return 0;
        }
        Advance();
        bool negative = false;
        if (!AtEnd() && (m_text[m_i] == '+' || m_text[m_i] == '-')) {
            negative = m_text[m_i] == '-';
            Advance();
        }
        std::string digits;
        long long exponent = 0;
        for (; !AtEnd() && IsDigit(m_text[m_i]); Advance()) {
            digits.push_back(m_text[m_i]);
            exponent = std::min(exponent * 10 + (m_text[m_i] - '0'), 1'000'000'000'000'000LL);
        }
        if (digits.empty()) {
            return 0;
        }
        literal += negative ? "e-" : "e";
        literal += digits;
        return negative ? -exponent : exponent;
    }

    std::string_view m_text;
    std::size_t m_i;
};

}  // namespace

double formula_detail::ReadLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsIgnored(text[i])) {
        ++i;
    }
    if (i < text.size() && text[i] == '&') {
        return SkippingReader(text, i + 1).Radix();
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // No digit or point can follow (an operator's sign before another sign or a bracket): no number.
    if (i < text.size() && !IsDigit(text[i]) && text[i] != '.' && !IsIgnored(text[i])) {
        return 0.0;
    }
    std::optional<double> value = PlainDecimal(text.substr(i));
    if (!value) {
        value = SkippingReader(text, i).Decimal();
    }
    // A sign without digits reads as 0, not as a negative zero.
    return !value ? 0.0 : negative ? -*value : *value;
}

namespace {

// The value of pi as the canonical text writes it: a sign of its own and 15 significant digits.
constexpr std::string_view kPiText = "+3.14159265358979";

bool IsLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// The unary signs of a canonical text and where their brackets go. Positions are those of the text
// as given; the insertions are written at the end. Only the signs and the groups an operand can
// start with are recorded, so a text with few unary signs costs little beyond its copy.
class SignBracketing {
  public:
    explicit SignBracketing(std::string_view t) : m_t(t) {
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (IsUnary(i)) {
                m_signs.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }

    bool Any() const { return !m_signs.empty(); }

    // Right to left, so that a sign inside the operand of another is bracketed first. A sign after
    // "(" only gets a "0" in front; after * / \ ^ its ")" goes after its operand and "^" chain.
    void FindEnds() {
        RecordGroups();
        m_ends.assign(m_signs.size(), kZeroOnly);
        for (std::size_t k = m_signs.size(); k-- > 0;) {
            const std::size_t i = m_signs[k];
            if (m_t[i - 1] == '(') {
                continue;
            }
            std::size_t end = OperandEnd(i + 1, false);
            while (end < m_t.size() && m_t[end] == '^') {
                end = OperandEnd(end + 1, true);
            }
            m_ends[k] = static_cast<std::uint32_t>(end);
        }
    }

    std::string Write() const {
        std::vector<std::uint32_t> closers;
        for (const std::uint32_t end : m_ends) {
            if (end != kZeroOnly) {
                closers.push_back(end);
            }
        }
        std::sort(closers.begin(), closers.end());
        std::string out;
        out.reserve(m_t.size() + m_signs.size() + 2 * closers.size());
        std::size_t closer = 0;
        std::size_t sign = 0;
        for (std::size_t p = 0; p <= m_t.size(); ++p) {
            for (; closer < closers.size() && closers[closer] == p; ++closer) {
                out.push_back(')');
            }
            if (p == m_t.size()) {
                break;
            }
            if (sign < m_signs.size() && m_signs[sign] == p) {
                out.append(m_ends[sign] == kZeroOnly ? "0" : "(0");
                ++sign;
            }
            out.push_back(m_t[p]);
        }
        return out;
    }

  private:
    static constexpr std::uint32_t kZeroOnly = UINT32_MAX;

    bool StartsOperand(std::size_t p) const {
        return p < m_t.size() &&
               (IsLowerLetter(m_t[p]) || m_t[p] == '(' || m_t.substr(p, kPiText.size()) == kPiText);
    }
    bool IsUnary(std::size_t i) const {
        return (m_t[i] == '+' || m_t[i] == '-') &&
               std::string_view("(*/\\^").find(m_t[i - 1]) != std::string_view::npos && StartsOperand(i + 1);
    }
    bool IsFunctionAt(std::size_t p) const {
        return FunctionNamedAt<Spelling::kCanonical>(m_t.substr(p)) != nullptr;
    }

    // The end of each group an operand can start with (after a sign, a "^" or a function name):
    // after its matching ")", or the end of the text.
    void RecordGroups() {
        std::vector<std::pair<std::uint32_t, std::size_t>> open;  // group index, depth
        std::size_t depth = 0;
        for (std::size_t p = 0; p < m_t.size(); ++p) {
            if (m_t[p] == '(') {
                const bool operandStart =
                    p > 0 && (std::string_view("+-^").find(m_t[p - 1]) != std::string_view::npos ||
                              (p >= 3 && IsFunctionAt(p - 3)));
                if (operandStart) {
                    open.emplace_back(static_cast<std::uint32_t>(m_groups.size()), depth);
                    m_groups.push_back(
                        {static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(m_t.size())});
                }
                ++depth;
            } else if (m_t[p] == ')' && depth > 0) {
                --depth;
                if (!open.empty() && open.back().second == depth) {
                    m_groups[open.back().first].second = static_cast<std::uint32_t>(p + 1);
                    open.pop_back();
                }
            }
        }
    }

    std::size_t GroupEnd(std::size_t p) const {
        const auto at =
            std::lower_bound(m_groups.begin(), m_groups.end(),
                             std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(p), 0));
        return at->second;
    }

    // The end of a sign already bracketed at p, or 0.
    std::size_t BracketedEnd(std::size_t p) const {
        const auto at = std::lower_bound(m_signs.begin(), m_signs.end(), static_cast<std::uint32_t>(p));
        if (at == m_signs.end() || *at != p) {
            return 0;
        }
        const std::uint32_t end = m_ends[static_cast<std::size_t>(at - m_signs.begin())];
        return end == kZeroOnly ? 0 : end;
    }

    // An operand at p: a group (a sign already bracketed counts as one), x or another letter, the
    // pi text, or a function name with its own operand; after a function name or "^" also a number.
    std::size_t OperandEnd(std::size_t p, bool numberAllowed) const {
        while (p < m_t.size()) {
            if (const std::size_t end = BracketedEnd(p); end != 0) {
                return end;
            }
            if (m_t[p] == '(') {
                return GroupEnd(p);
            }
            if (m_t.substr(p, kPiText.size()) == kPiText) {
                return p + NumberLength(m_t.substr(p));
            }
            if (IsFunctionAt(p)) {
                p += 3;
                numberAllowed = true;
                continue;
            }
            if (IsLowerLetter(m_t[p])) {
                return p + 1;
            }
            return numberAllowed ? p + NumberLength(m_t.substr(p)) : p;
        }
        return p;
    }

    std::string_view m_t;
    std::vector<std::uint32_t> m_signs;  // positions of the unary signs, ascending
    std::vector<std::uint32_t> m_ends;   // for each sign: where its ")" goes, or kZeroOnly
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_groups;  // "(" position, group end
};

}  // namespace

void formula_detail::BracketUnarySigns(std::string& canonical) {
    SignBracketing bracketing(canonical);
    if (!bracketing.Any()) {
        return;
    }
    bracketing.FindEnds();
    canonical = bracketing.Write();
}

namespace {

// Lower case without blanks, CR and LF; the exponent letter before a sign in upper case. In place.
void LowerWithoutBlanks(std::string& t) {
    std::size_t out = 0;
    for (const char c : t) {
        if (c != ' ') {
            t[out++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    t.resize(out);
    ReplaceEvery(t, "e+", "E+");
    ReplaceEvery(t, "e-", "E-");
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\r' || c == '\n'; }), t.end());
}

// A sign followed by a number (or by nothing) is an operator unless it opens the text or follows
// another sign, "(" or one of * / \ ^: mark it with a "+" after it. The character after a sign is
// never itself taken as a sign. Calls mark(position of the sign) for each sign it marks.
template <class Mark>
void ForEachOperatorSign(std::string_view t, Mark mark) {
    for (std::size_t j = 0; j < t.size();) {
        const char c = t[j];
        if (c != '+' && c != '-') {
            ++j;
            continue;
        }
        const bool numberAfter = j + 1 >= t.size() || IsDigit(t[j + 1]) || t[j + 1] == '.';
        const bool operatorBefore =
            j > 0 && std::string_view("+-(*/\\^").find(t[j - 1]) == std::string_view::npos;
        if (numberAfter && operatorBefore) {
            mark(j);
        }
        j += 2;
    }
}

void MarkOperatorSigns(std::string& t) {
    std::size_t count = 0;
    ForEachOperatorSign(t, [&](std::size_t) { ++count; });
    if (count == 0) {
        return;
    }
    std::string marked;
    marked.reserve(t.size() + count);
    std::size_t copied = 0;
    ForEachOperatorSign(t, [&](std::size_t j) {
        marked.append(t, copied, j + 1 - copied);
        marked.push_back('+');
        copied = j + 1;
    });
    marked.append(t, copied, std::string::npos);
    t = std::move(marked);
}

}  // namespace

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

void formula_detail::NormaliseInFull(std::string& t) {
    ReplaceEvery(t, "f(x)=", "");
    ReplaceEvery(t, "f(x)", "");
    if (const std::size_t eq = t.find('='); eq != std::string::npos) {
        t.resize(eq);
    }
    LowerWithoutBlanks(t);
    MarkOperatorSigns(t);
    ReplaceEvery(t, "pi", kPiText);
    if (t.size() >= 2 && (t[0] == '+' || t[0] == '-') && ((t[1] >= 'a' && t[1] <= 'z') || t[1] == '(')) {
        t.insert(0, 1, '0');
    }
    for (const FormulaFunction& f : kFormulaFunctions) {
        if (f.name != f.canonical) {
            ReplaceEvery(t, f.name, f.canonical);
        }
    }
    ReplaceEvery(t, "E-+", "E-");
    ReplaceEvery(t, "E++", "E+");
    BracketUnarySigns(t);
}

namespace formula_detail {

double ApplyFunctionCode(std::uint8_t code, double a) {
    if (!IsFunctionCode(code)) {
        return 0.0;
    }
    const double r = kFormulaFunctions[code - kSin].compute(a);
    return std::isfinite(r) ? r : 0.0;
}

// Rows are the operator on top of the stack, columns the next character. In the usual
// operator-precedence reading, Greater applies top first and Less waits for next. Equal levels
// give Greater, so operators group to the left, "^" included: 2^3^2 is (2^3)^2 = 64. Functions
// share the row of "^", so they bind before a power that follows them, but wait for a "(".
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
    // An open "(" that meets the end has no relation, and neither has a ")" with nothing open in
    // the row below.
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

std::size_t NumberLength(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t body = i;
    while (i < n && (IsDigit(text[i]) || text[i] == '.')) {
        ++i;
    }
    if (i == body) {
        return 0;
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

namespace {

// Whether a canonical function name that the working text spells otherwise can start with c.
bool MayStartRenamed(char c) {
    static constexpr auto kFirst = [] {
        std::array<bool, 256> first{};
        for (const FormulaFunction& f : kFormulaFunctions) {
            if (f.canonical != f.stack) {
                first[static_cast<unsigned char>(f.canonical[0])] = true;
            }
        }
        return first;
    }();
    return kFirst[static_cast<unsigned char>(c)];
}

}  // namespace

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
        // The characters up to the next x or renamed function name, copied as a run.
        const std::size_t run = i;
        while (i < canonical.size() && canonical[i] != 'x' && !MayStartRenamed(canonical[i])) {
            ++i;
        }
        t.append(canonical, run, i - run);
        if (i == canonical.size()) {
            break;
        }
        if (canonical[i] == 'x') {
            if (xPositions) {
                xPositions->push_back(t.size());
            }
            t.append(xText);
            ++i;
        } else if (const FormulaFunction* f = FunctionNamedAt<Spelling::kCanonical>(canonical.substr(i));
                   f != nullptr && f->canonical != f->stack) {
            t.append(f->stack);
            i += 3;
        } else {
            t.push_back(canonical[i]);
            ++i;
        }
    }
    t.push_back('#');
}

}  // namespace formula_detail

// The text form of CodeRelation. An empty top has a code of its own, and a single character whose
// value falls among the function codes is refused, so it cannot pass for a function.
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
    // The fraction is measured from the floor, so negative values follow the same rule: 2.5 gives
    // 2, 3.5 gives 4, and -2.5 has floor -3, which is odd, and gives -2.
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

// Rounds both operands before dividing, so 7.5\2 is 8/2 = 4. Non-finite operands, operands outside
// the 32-bit range and a divisor that rounds to 0, such as 0.5, give 0.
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
    // 64 bits are needed because -2147483648 divided by -1 does not fit 32.
    const std::int64_t quotient =
        static_cast<std::int64_t>(ra) / static_cast<std::int64_t>(rb);  // toward zero
    return static_cast<double>(quotient);
}

}  // namespace

namespace formula_detail {

// Division by zero is not caught here: its infinite or undefined result goes on into the next
// operation. An unknown operator gives 0.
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
            // A negative base with a fractional exponent is undefined and 0 to a negative power is
            // infinite; both give 0.
            const double r = std::pow(a, b);
            return std::isfinite(r) ? r : 0.0;
        }
        default:
            return 0.0;
    }
}

// The brackets keep the sign of x apart from the operator before it: with x = -2, "3-x" becomes
// "3-(-2)".
std::string SubstitutedX(double x) {
    std::string text = NumberText(x, true);
    if (!text.empty() && text[0] == ' ') {
        text.erase(0, 1);
    }
    return "(" + text + ")";
}

}  // namespace formula_detail

double PowerUnguarded(double a, double b) {
    return formula_detail::OperateUnguarded(a, '^', b);
}

double ApplyOperator(double a, char op, double b) {
    FpFlagsGuard keepFlags;
    return OperateUnguarded(a, op, b);
}

double ApplyFunction(std::string_view name, double a) {
    FpFlagsGuard keepFlags;
    // FunctionAt accepts longer texts that merely begin with a name, so the length is checked
    // first.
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
    std::size_t Size() const { return stack.Size(); }
    void KeepTop(std::size_t depth) { stack.KeepTop(depth); }
};

Evaluation EvaluateWorkingText(std::string_view t) {
    Evaluation result;
    result.limit = EvaluationLimit(t.size());
    ValueSink sink;
    result.StepCount = Reduce(t, result.limit, sink);
    result.value = sink.stack.Bottom();
    return result;
}

// WorkingText(t, "(0)") in place of t when it fits in t's capacity (a string grown past its
// capacity would get twice the room): the x texts written from the back, then the function names.
// "(0)" holds no letter, so the names found afterwards are those of the canonical text.
void ToWorkingTextAtZero(std::string& t) {
    constexpr std::string_view kZero = "(0)";
    const std::size_t xCount = static_cast<std::size_t>(std::count(t.begin(), t.end(), 'x'));
    const std::size_t size = t.size() + xCount * (kZero.size() - 1) + 1;
    if (size > t.capacity()) {
        std::string working = WorkingText(t, kZero);
        t = std::move(working);
        return;
    }
    std::size_t from = t.size();
    t.resize(size);
    std::size_t to = t.size() - 1;
    t[to] = '#';
    while (from > 0) {
        const char c = t[--from];
        if (c == 'x') {
            to -= kZero.size();
            std::copy(kZero.begin(), kZero.end(), t.begin() + static_cast<std::ptrdiff_t>(to));
        } else {
            t[--to] = c;
        }
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        const FormulaFunction* f = MayStartRenamed(t[i])
                                       ? FunctionNamedAt<Spelling::kCanonical>(std::string_view(t).substr(i))
                                       : nullptr;
        if (f != nullptr && f->canonical != f->stack) {
            std::copy(f->stack.begin(), f->stack.end(), t.begin() + static_cast<std::ptrdiff_t>(i));
            i += 2;
        }
    }
}

}  // namespace

Evaluation EvaluateFormula(std::string_view canonical, double x) {
    FpFlagsGuard keepFlags;
    return EvaluateWorkingText(WorkingText(canonical, SubstitutedX(x)));
}

bool IsPlainNumber(std::string_view t) {
    std::size_t i = t.empty() || (t[0] != '+' && t[0] != '-') ? 0 : 1;
    bool digit = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (IsDigit(t[i])) {
            digit = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digit) {
        return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        const std::size_t exponent = i;
        while (i < t.size() && IsDigit(t[i])) {
            ++i;
        }
        if (i == exponent) {
            return false;
        }
    }
    return i == t.size();
}

namespace {

// What normalising and evaluating a plain number at x = 0 gives. Normalising changes only the case
// of the exponent letter, so the evaluator reads the value LeadingNumber gives, and when it takes
// that as a number (the test of its reduction loop) the number is the whole text. A 0 it does not
// take gives 0: after a sign and a point the sign is an operator (0 - 0 or 0 + 0), and an underflow
// to 0 after another digit stops the evaluation with nothing on the stack.
double PlainNumberValue(std::string_view t) {
    FpFlagsGuard keepFlags;
    const double v = ReadLeadingNumber(t);
    return TakenAsNumber(t, v) ? v : 0.0;
}

}  // namespace

double ReadNumber(std::string_view token) {
    if (IsPlainNumber(token)) {
        return PlainNumberValue(token);
    }
    // The token's own copy becomes the canonical text and then the working text; the room for the
    // end marker is there from the start.
    std::string text;
    text.reserve(token.size() + 1);
    text.assign(token);
    NormaliseFormula(text);
    FpFlagsGuard keepFlags;
    ToWorkingTextAtZero(text);
    return EvaluateWorkingText(text).value;
}

}  // namespace korvane
