#include "methods/step.h"

#include <cfenv>

namespace korvane {

namespace {
constexpr int kFailureFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
}

void BeginStepArithmetic() noexcept {
    std::feclearexcept(kFailureFlags);
}

bool StepArithmeticFailed() noexcept {
    return std::fetestexcept(kFailureFlags) != 0;
}

double Checked(double value) {
    if (StepArithmeticFailed()) throw StepFailure();
    return value;
}

}  // namespace korvane
