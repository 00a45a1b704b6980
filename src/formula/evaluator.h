#pragma once
// The formula language: reading numbers, normalising a formula text into canonical form and
// evaluating a canonical text at an x.
//
// None of these functions raises or leaves set a floating-point exception flag that the caller
// had not set: the methods' skip rule reads those flags, and the evaluator's own infinite or
// undefined results are values, not failures.

#include <string>
#include <string_view>

namespace korvane {

// The pass limit of the evaluator for a working text of the given length:
// max(5000, 2 * length), so that no well-formed formula is cut off.
int EvaluationLimit(std::size_t workingTextLength);

struct Evaluation {
    double value = 0.0;
    int StepCount = 0;  // loop passes, 1 .. limit + 1
    int limit = 5000;   // the pass limit that applied to this evaluation

    // A formula the evaluator could not read: too few passes, or cut off at the limit.
    bool Faulty() const { return StepCount < 2 || StepCount > limit; }
};

// The value of the number at the start of the text (sign, digits, point, exponent; &H / &O).
double LeadingNumber(std::string_view text);

// Rewrites a formula text into canonical form, in place.
void NormaliseFormula(std::string& text);

// Evaluates a canonical formula text at x.
Evaluation EvaluateFormula(std::string_view canonical, double x);

// a ^ b as the evaluator computes it: 0 ^ 0 is 1, and a result that pow cannot form (not finite)
// is 0. Unlike the rest of this interface it may raise floating-point flags: the caller keeps them.
double PowerUnguarded(double a, double b);

// Whether the text is a plain decimal number: an optional sign, digits with at most one point (at
// least one digit), and an optional exponent (E or e, an optional sign, digits).
bool IsPlainNumber(std::string_view text);

// Reads one table entry: the entry normalised, then evaluated at x = 0. An entry that is a plain
// decimal number is read directly, with the same value.
double ReadNumber(std::string_view token);

}  // namespace korvane
