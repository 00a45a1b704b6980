#pragma once
// Keeps the caller's floating-point exception flags: the methods' skip rule reads them, and what the
// formula code computes internally is a value, never a failure of the caller's statement.
//
// On x86-64 the flags live in two places, the SSE control/status register (all double arithmetic)
// and the x87 status word (long double and a few library routines). fesetexceptflag rewrites the
// whole x87 environment every time, which costs far more than the evaluation of a short formula, so
// the guard reads both registers, writes the SSE register back only when its flags changed and
// touches the x87 environment only when its flags changed.

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#define KORVANE_X86_FLAGS 1
#endif

namespace korvane {

#if KORVANE_X86_FLAGS

namespace fp_detail {

// The six exception bits, at the same positions in both registers (and in FE_ALL_EXCEPT).
constexpr unsigned kFlagBits = 0x3F;

inline unsigned X87Status() {
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=am"(status)::"memory");
    return status;
}

inline unsigned SseStatus() {
    return _mm_getcsr();
}

// Sets the x87 exception flags to those of saved, leaving the rest of the environment as it is.
inline void RestoreX87Flags(unsigned saved) {
    struct {
        std::uint32_t words[7];
    } env{};
    __asm__ volatile("fnstenv %0" : "=m"(env)::"memory");
    env.words[1] = (env.words[1] & ~kFlagBits) | (saved & kFlagBits);
    __asm__ volatile("fldenv %0" ::"m"(env) : "memory");
}

}  // namespace fp_detail

class FpFlagsGuard {
  public:
    FpFlagsGuard() : m_sse(fp_detail::SseStatus()), m_x87(fp_detail::X87Status()) {}
    ~FpFlagsGuard() {
        using namespace fp_detail;
        const unsigned sse = SseStatus();
        if (((sse ^ m_sse) & kFlagBits) != 0) {
            _mm_setcsr((sse & ~kFlagBits) | (m_sse & kFlagBits));
        }
        if (((X87Status() ^ m_x87) & kFlagBits) != 0) {
            RestoreX87Flags(m_x87);
        }
    }
    FpFlagsGuard(const FpFlagsGuard&) = delete;
    FpFlagsGuard& operator=(const FpFlagsGuard&) = delete;

  private:
    unsigned m_sse;
    unsigned m_x87;
};

#else

class FpFlagsGuard {
  public:
    FpFlagsGuard() { fegetexceptflag(&m_saved, FE_ALL_EXCEPT); }
    ~FpFlagsGuard() { fesetexceptflag(&m_saved, FE_ALL_EXCEPT); }
    FpFlagsGuard(const FpFlagsGuard&) = delete;
    FpFlagsGuard& operator=(const FpFlagsGuard&) = delete;

  private:
    fexcept_t m_saved{};
};

#endif

}  // namespace korvane
