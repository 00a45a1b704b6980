#include "methods/step.h"

#include <cfenv>

namespace korvane {

namespace {
constexpr int kFailureFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
}

// Clearing rewrites the x87 environment and the SSE control register, reading them is cheap, and
// most statements begin with none of the three flags set: clear only when one is.
void BeginStepArithmetic() noexcept {
    if (std::fetestexcept(kFailureFlags) != 0) std::feclearexcept(kFailureFlags);
}

bool StepArithmeticFailed() noexcept {
    return std::fetestexcept(kFailureFlags) != 0;
}

double Checked(double value) {
    if (StepArithmeticFailed()) throw StepFailure();
    return value;
}

}  // namespace korvane
