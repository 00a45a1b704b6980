#pragma once
// The ten functions of the formula language, in one table: the name as typed, the three letters of
// the canonical text and of the working text (and so of the operator stack), the code that stands
// for the name on the stack, and the computation. The normaliser, the interpreter, the compiled
// form and its batches all read them from here.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvane::formula_detail {

// Operator-stack entries: the operator characters themselves, or a function code below.
enum FunctionCode : std::uint8_t { kSin = 1, kCos, kTan, kExp, kSqr, kAbs, kLog, kAtn, kLgg, kLg2 };
constexpr std::uint8_t kEmptyTop = 0;

struct FormulaFunction {
    std::string_view name;       // as typed (any case)
    std::string_view canonical;  // three letters, no x among them
    std::string_view stack;      // three letters: the name in the working text and on the stack
    FunctionCode code;
    double (*compute)(double);
};

// The 15-digit divisors of the two logarithms, not the exact ln 10 and ln 2.
inline constexpr double kLn10 = 2.30258509299405;
inline constexpr double kLn2 = 0.693147180559945;

// In code order: kFormulaFunctions[code - kSin].code == code.
inline constexpr std::array<FormulaFunction, 10> kFormulaFunctions = {{
    {"sin", "sin", "sin", kSin, [](double a) { return std::sin(a); }},
    {"cos", "cos", "cos", kCos, [](double a) { return std::cos(a); }},
    {"tan", "tan", "tan", kTan, [](double a) { return std::tan(a); }},
    {"exp", "eyp", "exp", kExp, [](double a) { return std::exp(a); }},
    {"sqr", "sqr", "sqr", kSqr, [](double a) { return std::sqrt(a); }},
    {"abs", "abs", "abs", kAbs, [](double a) { return std::fabs(a); }},
    {"log", "log", "log", kLog, [](double a) { return std::log(a); }},
    {"atn", "atn", "atn", kAtn, [](double a) { return std::atan(a); }},
    {"log10", "lgg", "lgg", kLgg, [](double a) { return std::log(a) / kLn10; }},
    {"log2", "lg2", "lg2", kLg2, [](double a) { return std::log(a) / kLn2; }},
}};

static_assert([] {
    for (std::size_t k = 0; k < kFormulaFunctions.size(); ++k) {
        if (kFormulaFunctions[k].code != kSin + k || kFormulaFunctions[k].canonical.size() != 3 ||
            kFormulaFunctions[k].stack.size() != 3) {
            return false;
        }
    }
    return true;
}());

inline bool IsFunctionCode(std::uint8_t code) {
    return code >= kSin && code <= kLg2;
}

// The names of one spelling: the canonical text's or the working text's.
enum class Spelling { kCanonical, kStack };

constexpr std::string_view NameOf(const FormulaFunction& f, Spelling spelling) {
    return spelling == Spelling::kCanonical ? f.canonical : f.stack;
}

// Whether a function name of the spelling can start with c.
template <Spelling spelling>
bool MayStartFunctionName(char c) {
    static constexpr auto kFirst = [] {
        std::array<bool, 256> first{};
        for (const FormulaFunction& f : kFormulaFunctions) {
            first[static_cast<unsigned char>(NameOf(f, spelling)[0])] = true;
        }
        return first;
    }();
    return kFirst[static_cast<unsigned char>(c)];
}

// The function whose name of the spelling is at the front of text, or nullptr.
template <Spelling spelling>
const FormulaFunction* FunctionNamedAt(std::string_view text) {
    if (text.size() < 3 || !MayStartFunctionName<spelling>(text[0])) {
        return nullptr;
    }
    const std::string_view front = text.substr(0, 3);
    for (const FormulaFunction& f : kFormulaFunctions) {
        if (front == NameOf(f, spelling)) {
            return &f;
        }
    }
    return nullptr;
}

// Whether a function name of the working text can start with c.
inline bool MayStartFunction(char c) {
    return MayStartFunctionName<Spelling::kStack>(c);
}

// The function code of the working-text name at the front of text, or 0.
inline std::uint8_t FunctionAt(std::string_view text) {
    const FormulaFunction* f = FunctionNamedAt<Spelling::kStack>(text);
    return f ? static_cast<std::uint8_t>(f->code) : std::uint8_t{0};
}

// The function of the code applied to a; a result that cannot be formed (square root or logarithm
// out of its domain, exp overflowing, any non-finite result) gives 0, as the power does. Any other
// code gives 0.
double ApplyFunctionCode(std::uint8_t code, double a);

}  // namespace korvane::formula_detail
