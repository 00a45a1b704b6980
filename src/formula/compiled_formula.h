#pragma once
// A canonical formula text prepared once for evaluation at many x (the plot samples a formula some
// hundreds of times). The reduction of a canonical text does not depend on the value of x, which
// always enters as a parenthesised number, so the sequence of pushes and reductions is recorded
// once with x as a slot and replayed for each x.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluator.h"

namespace korvane {

namespace formula_detail {
enum class StepKind : std::uint8_t { Constant, X, Operator, Function };
struct Instruction {
    StepKind kind;
    std::uint8_t code;  // the operator character or the function code
    double value;       // the constant
};
}  // namespace formula_detail

class CompiledFormula {
  public:
    explicit CompiledFormula(std::string_view canonical);  // a canonical (normalised) text

    // The same value bits and StepCount as EvaluateFormula(canonical, x).
    Evaluation Evaluate(double x) const;

  private:
    std::string m_canonical;
    std::vector<formula_detail::Instruction> m_program;
    std::size_t m_fixedLength = 0;  // working-text length without the substituted x texts
    std::size_t m_xCount = 0;
    std::size_t m_maxDepth = 0;
    int m_steps = 0;
    bool m_stuck = false;  // the reduction stops making progress: StepCount is limit + 1
};

}  // namespace korvane
