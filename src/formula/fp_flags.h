#pragma once
// Keeps the caller's floating-point exception flags: the methods' skip rule reads them, and what the
// formula code computes internally is a value, never a failure of the caller's statement.

#include <cfenv>

namespace korvane {

class FpFlagsGuard {
  public:
    FpFlagsGuard() { fegetexceptflag(&m_saved, FE_ALL_EXCEPT); }
    ~FpFlagsGuard() { fesetexceptflag(&m_saved, FE_ALL_EXCEPT); }
    FpFlagsGuard(const FpFlagsGuard&) = delete;
    FpFlagsGuard& operator=(const FpFlagsGuard&) = delete;

  private:
    fexcept_t m_saved{};
};

}  // namespace korvane
