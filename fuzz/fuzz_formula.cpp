// Any text through the normaliser and the evaluator: never a crash or a hang; the compiled form,
// one x at a time and in batches, gives the interpreter's value bits, step count and limit; a table
// entry reads with the evaluator's value bits.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"

namespace {

bool Same(const korvane::Evaluation& a, const korvane::Evaluation& b) {
    return std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value) &&
           a.StepCount == b.StepCount && a.limit == b.limit;
}

// The x of the input, then the edges of the quick route for x and the values only the text or the
// interpreter can take; the batch covers full blocks and a tail.
std::vector<double> XsFor(double x) {
    using Limits = std::numeric_limits<double>;
    return {x,     0.0,   -0.0,    -1.5, 1e-8,   1e15,          100000000000000.5,  Limits::denorm_min(),
            -x,    2 * x, 1.0 / 3, 1e-5, -1e300, Limits::max(), Limits::infinity(), Limits::quiet_NaN(),
            x / 3, 0.5,   123.456};
}

void Check(const std::string& canonical, const korvane::CompiledFormula& compiled,
           const std::vector<double>& xs) {
    std::vector<korvane::Evaluation> batch(xs.size());
    compiled.EvaluateMany(xs, batch);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const korvane::Evaluation interpreted = korvane::EvaluateFormula(canonical, xs[i]);
        if (!Same(interpreted, compiled.Evaluate(xs[i])) || !Same(interpreted, batch[i])) std::abort();
        if (interpreted.StepCount < 1 || interpreted.StepCount > interpreted.limit + 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    double x = 2.0;
    std::string text;
    if (size >= 8) {
        std::memcpy(&x, data, 8);
        text.assign(reinterpret_cast<const char*>(data) + 8, size - 8);
    } else {
        text.assign(reinterpret_cast<const char*>(data), size);
    }
    (void)korvane::LeadingNumber(text);
    // A table entry reads as the evaluator gives it, the plain numbers included.
    std::string entry = text;
    korvane::NormaliseFormula(entry);
    const double read = korvane::ReadNumber(text);
    if (std::bit_cast<std::uint64_t>(read) !=
        std::bit_cast<std::uint64_t>(korvane::EvaluateFormula(entry, 0.0).value))
        std::abort();
    // Long texts take the interpreter long at each x: fewer x for them.
    const std::vector<double> xs = text.size() < 2048 ? XsFor(x) : std::vector<double>{x, 0.0};
    const korvane::CompiledFormula raw(text);
    Check(text, raw, xs);
    std::string canonical = text;
    korvane::NormaliseFormula(canonical);
    const korvane::CompiledFormula compiled(canonical);
    Check(canonical, compiled, xs);
    (void)korvane::FormatNumber(x);
    (void)korvane::CleanSigns(canonical);
    return 0;
}
