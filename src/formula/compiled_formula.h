#pragma once
// A canonical formula text prepared once for evaluation at many x (the plot samples a formula some
// hundreds of times). The reduction of a canonical text does not depend on a finite x, so the
// operations the reduction performs are recorded once, with x as an input, and lowered into a
// register program: constants folded, repeated operations shared, operations that do not reach the
// result dropped. The program performs the remaining operations in the reduction's order on the same
// operands, so its values are the interpreter's, bit for bit.
//
// Why the passes do not depend on a finite x: x enters the working text as "(" T ")", where T is its
// short number text, an optional "-", digits with at most one point, and possibly "E", a sign and
// digits. The "(" before T and the ")" after it end every number read, so nothing around T joins it,
// and T is read and removed whole in one pass. T always counts as a number: its value is not 0 (a
// subnormal is written with enough digits to read back as one, an overflowing rounding reads as
// infinity), or it is "0" (x = 0 and -0). So every finite x gives the same pushes, reductions and
// passes; only the value read from T differs, and its length, which sets the limit and with it the
// count of a formula that gets stuck. A non-finite x is written as a word (Infinity, NaN) that stops
// the reduction at its first letter: such x are left to the interpreter.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluator.h"

namespace korvane {

namespace formula_detail {
// One register operation: dst := a op b, or the accumulator in place of dst or an operand.
struct Instruction {
    std::uint8_t op;
    std::uint8_t code;  // the function code of a function call
    std::uint32_t dst;
    std::uint32_t a;
    std::uint32_t b;
};
}  // namespace formula_detail

// A value with its first and second derivatives with respect to x.
struct FormulaJet {
    double value = 0.0;
    double d1 = 0.0;
    double d2 = 0.0;
};

class CompiledFormula {
  public:
    explicit CompiledFormula(std::string_view canonical);  // a canonical (normalised) text
    explicit CompiledFormula(std::string&& canonical);     // the same, keeping the text given
    explicit CompiledFormula(const char* canonical);
    // The same, a long text recorded in at most `parts` parts on threads (0: as many as its length
    // pays for; 1: at once on the calling thread). The program does not depend on it.
    CompiledFormula(std::string&& canonical, std::size_t parts);

    // The same value bits, StepCount and limit as EvaluateFormula(canonical, x).
    Evaluation Evaluate(double x) const;

    // Evaluate for every x of xs into out (out.size() == xs.size()), several x per operation.
    void EvaluateMany(std::span<const double> xs, std::span<Evaluation> out) const;

    // The value (bit for bit Evaluate(x).value) with the first and second derivatives of the operations
    // the program performs, differentiated exactly (forward mode), never by differences, at the value
    // x reads as (rounded to 15 digits). Where the evaluator's 0 replaces a result that cannot be formed
    // (a function or power out of its domain, an overflow) and for the integer division, which is
    // constant between its jumps, the derivatives are those of that locally constant value, 0; where
    // an operation jumps or has a kink at x (a \ b at a half integer, abs at 0, log at 0, a moving
    // exponent of a negative base) they are NaN; infinite slopes (sqr at 0) are infinite. A non-finite
    // x, which only the interpreter reads, gives NaN derivatives.
    FormulaJet EvaluateJet(double x) const;

    // The canonical text the program was compiled from.
    const std::string& Canonical() const { return m_canonical; }

    // The register program as text, one instruction a line after the constants, for a test that finds
    // the program and the interpreter disagreeing.
    std::string Dump() const;

  private:
    template <class Block>
    void EvaluateBlocks(std::span<const double> xs, std::span<Evaluation> out) const;
    // EvaluateBlocks on whole blocks of x, shared among threads when the work is large.
    void EvaluateShared(std::span<const double> xs, std::span<Evaluation> out) const;
    // The value and limit for one x from what it reads as; nullopt-like false when only the
    // interpreter can decide (non-finite x, a text too long for the compiled count).
    bool PrepareX(double x, double& xValue, int& limit) const;

    std::string m_canonical;
    std::vector<formula_detail::Instruction> m_code;
    std::vector<std::uint32_t> m_operands;  // the registers of runs of one operator
    std::vector<double> m_constants;        // the values of registers 1 .. m_constants.size()
    std::uint32_t m_registers = 1;          // register 0 holds x
    std::uint32_t m_result = 0;             // the register holding the value at the end
    std::size_t m_fixedLength = 0;          // working-text length without the substituted x texts
    std::size_t m_xCount = 0;
    int m_steps = 0;
    bool m_stuck = false;  // the reduction stops making progress: StepCount is limit + 1
};

}  // namespace korvane
