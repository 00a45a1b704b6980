#pragma once
// The number texts below their public interface, for the evaluator's substitution of x.

#include <cstddef>
#include <string>

namespace korvane::formula_detail {

// FormatShortNumber (shortForm) or FormatNumber.
std::string NumberText(double value, bool shortForm);

// What the evaluator makes of SubstitutedX(x) without writing it: the value it reads back from the
// number inside the parentheses, and the length of the whole text. Decided with integer arithmetic
// for 1E-08 <= |x| < 1E+15 and x = 0; false (use the text) for exact ties of the 15-digit rounding,
// for other magnitudes and for non-finite x.
bool QuickSubstitutedX(double x, double& value, std::size_t& length);

}  // namespace korvane::formula_detail
