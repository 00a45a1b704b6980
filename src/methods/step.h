#pragma once
// The skip rule: a method runs statement by statement; a statement that fails changes nothing and
// the run goes on with the next one.
//
// A statement fails when its arithmetic divides by zero, overflows or is invalid (the IEEE exception
// flags divide-by-zero, overflow, invalid), or when it throws StepFailure or an index error
// (std::out_of_range: an index outside an array, a system of no rows or of mismatched sizes). Only
// these are skipped: any other exception, std::bad_alloc above all, ends the run, so that a
// shortage never passes for a shorter result.
//
// Two shapes of statement:
//  - a numeric assignment stores its value first, the failure is noticed afterwards:
//        Step([&] { w[i] = (x[i] - x[j]) * w[i]; });
//    w[i] then holds the infinite or undefined value and later statements work with it;
//  - a statement that builds a text commits it only when the building succeeded:
//        StepThen([&] { return Concat({FormatNumber(y / w), "*", p}); }, [&](std::string t) { f += t; });
//    Inside a build, Checked(value) completes a numeric expression: it throws StepFailure when the
//    arithmetic so far failed, so the text is never written from a failing value.
// A numeric assignment that cannot throw and whose completion nobody reads needs no Step: failing or
// not, it leaves the value it computed, and every Step and StepThen clears the flags it begins with.
// The long loops over the nodes write such assignments plainly.

#include <exception>
#include <stdexcept>
#include <utility>

namespace korvane {

class StepFailure : public std::exception {
  public:
    const char* what() const noexcept override { return "statement failed"; }
};

// Clears the divide-by-zero, overflow and invalid flags (a statement begins).
void BeginStepArithmetic() noexcept;

// True when the arithmetic since the statement began divided by zero, overflowed or was invalid.
bool StepArithmeticFailed() noexcept;

// Completes a numeric expression inside a statement: throws StepFailure when its arithmetic failed.
double Checked(double value);

// Runs one statement under the skip rule; returns whether it completed. Exceptions other than the
// statement failures above pass through.
template <class Statement>
bool Step(Statement&& statement) {
    BeginStepArithmetic();
    try {
        std::forward<Statement>(statement)();
    } catch (const StepFailure&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
    return !StepArithmeticFailed();
}

// Runs a statement that builds a value and then commits it; the commit happens only when building
// completed without failure. Returns whether the value was committed.
template <class Build, class Commit>
bool StepThen(Build&& build, Commit&& commit) {
    BeginStepArithmetic();
    try {
        auto value = std::forward<Build>(build)();
        if (StepArithmeticFailed()) return false;
        std::forward<Commit>(commit)(std::move(value));
    } catch (const StepFailure&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

}  // namespace korvane
