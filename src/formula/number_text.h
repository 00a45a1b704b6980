#pragma once
// The two number-to-text forms of the result texts, and the sign clean-up of built formulas.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// 15 significant digits; plain form for decimal exponents -4..14, else 1.5E+15 / 1E-05.
// Infinity, -Infinity, NaN for non-finite values; a negative zero is written 0.
std::string FormatNumber(double value);

// As FormatNumber, but no 0 before the point below 1, and a leading blank when not negative.
std::string FormatShortNumber(double value);

// The value the evaluator reads back from FormatNumber(value), and from FormatShortNumber(value)
// (the same digits), which is also the value x reads as where a formula is evaluated at x: value
// rounded to 15 significant digits, 0 for either zero. NaN for a non-finite value, which is written
// as a word. Decided without the text for the usual magnitudes. Sets no floating-point flag.
double PrintedValue(double value);

// The same, setting the inexact flag where it rounds: for loops whose caller keeps its flags once
// (FpFlagsGuard), as restoring them costs more than the reading.
double PrintedValueUnguarded(double value);

// The longest number text (a negative number in exponent form) has 22 characters.
inline constexpr std::size_t kNumberTextCapacity = 24;

// Writes FormatShortNumber(value) (shortForm) or FormatNumber(value) into out, which has room for
// kNumberTextCapacity characters; returns the length. For text built number by number.
std::size_t WriteNumberText(double value, bool shortForm, char* out);

// Folds doubled signs in the standard order: "+-" -> "-", "-+" -> "-", "--" -> "+", "++" -> "+".
// In the formula's own buffer: a result text runs to megabytes, so callers move it in.
std::string CleanSigns(std::string formula);

// The same four replacements with the doubled signs first: "++", "--", "+-", "-+".
std::string CleanSignsDoubledFirst(std::string formula);

}  // namespace korvane
