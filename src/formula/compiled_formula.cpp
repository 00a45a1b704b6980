#include "formula/compiled_formula.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "formula/evaluator_internal.h"
#include "formula/fp_flags.h"

namespace korvane {

using namespace formula_detail;

namespace {

// Records the reduction as a program; a number read where an x was substituted becomes the x slot.
struct RecordingSink {
    std::vector<Instruction>& program;
    const std::vector<std::size_t>& xStarts;
    std::size_t nextX = 0;
    std::size_t depth = 0;
    std::size_t maxDepth = 0;

    void Grow() { maxDepth = std::max(maxDepth, ++depth); }
    void Shrink() {
        if (depth > 0) --depth;
    }
    void Push(double v, std::size_t pos) {
        while (nextX < xStarts.size() && xStarts[nextX] + 1 < pos)
            ++nextX;
        const bool isX = nextX < xStarts.size() && xStarts[nextX] + 1 == pos;
        program.push_back({isX ? StepKind::X : StepKind::Constant, 0, isX ? 0.0 : v});
        Grow();
    }
    void Operator(char op) {
        program.push_back({StepKind::Operator, static_cast<std::uint8_t>(op), 0.0});
        Shrink();
        Shrink();
        Grow();
    }
    void Function(std::uint8_t code) {
        program.push_back({StepKind::Function, code, 0.0});
        Shrink();
        Grow();
    }
};

constexpr int kCompileLimit = INT_MAX / 2;

}  // namespace

CompiledFormula::CompiledFormula(std::string_view canonical) : m_canonical(canonical) {
    FpFlagsGuard keepFlags;
    std::vector<std::size_t> xStarts;
    const std::string t = WorkingText(canonical, "(0)", &xStarts);
    m_xCount = xStarts.size();
    m_fixedLength = t.size() - 3 * m_xCount;
    RecordingSink sink{m_program, xStarts};
    const int steps = Reduce(t, kCompileLimit, sink);
    m_stuck = steps > kCompileLimit;
    m_steps = steps;
    m_maxDepth = sink.maxDepth;
    m_program.shrink_to_fit();
}

Evaluation CompiledFormula::Evaluate(double x) const {
    if (!std::isfinite(x)) return EvaluateFormula(m_canonical, x);
    FpFlagsGuard keepFlags;
    double xValue = 0.0;
    std::size_t length = m_fixedLength;
    if (m_xCount > 0) {
        const std::string xText = SubstitutedX(x);
        xValue = ReadLeadingNumber(std::string_view(xText).substr(1));
        length += m_xCount * xText.size();
    }

    // The operand stack with the empty-stack rule: popping an empty stack gives 0.
    std::vector<double> stack(m_maxDepth + 1);
    double* const base = stack.data();
    std::size_t size = 0;
    const auto pop = [base, &size] { return size == 0 ? 0.0 : base[--size]; };
    for (const Instruction& step : m_program) {
        switch (step.kind) {
            case StepKind::Constant:
                base[size++] = step.value;
                break;
            case StepKind::X:
                base[size++] = xValue;
                break;
            case StepKind::Operator: {
                const double b = pop();
                const double a = pop();
                double r = 0.0;
                switch (step.code) {
                    case '+':
                        r = a + b;
                        break;
                    case '-':
                        r = a - b;
                        break;
                    case '*':
                        r = a * b;
                        break;
                    case '/':
                        r = a / b;
                        break;
                    default:
                        r = OperateUnguarded(a, static_cast<char>(step.code), b);
                        break;
                }
                base[size++] = r;
                break;
            }
            case StepKind::Function: {
                const double a = pop();
                base[size++] = ApplyFunctionCode(step.code, a);
                break;
            }
        }
    }

    Evaluation result;
    result.limit = EvaluationLimit(length);
    result.StepCount = m_stuck ? result.limit + 1 : m_steps;
    result.value = size == 0 ? 0.0 : base[0];
    return result;
}

}  // namespace korvane
