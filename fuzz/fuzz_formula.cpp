// Any text through the normaliser and the evaluator: never a crash or a hang, and the compiled form
// gives the interpreter's value bits, step count and limit.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"

namespace {

void Check(const std::string& canonical, const korvane::CompiledFormula& compiled, double x) {
    const korvane::Evaluation interpreted = korvane::EvaluateFormula(canonical, x);
    const korvane::Evaluation fast = compiled.Evaluate(x);
    if (std::bit_cast<std::uint64_t>(interpreted.value) != std::bit_cast<std::uint64_t>(fast.value) ||
        interpreted.StepCount != fast.StepCount || interpreted.limit != fast.limit) {
        std::abort();
    }
    if (interpreted.StepCount < 1 || interpreted.StepCount > interpreted.limit + 1) std::abort();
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
    (void)korvane::ReadNumber(text);
    const korvane::CompiledFormula raw(text);
    Check(text, raw, x);
    std::string canonical = text;
    korvane::NormaliseFormula(canonical);
    const korvane::CompiledFormula compiled(canonical);
    Check(canonical, compiled, x);
    Check(canonical, compiled, 0.0);
    Check(canonical, compiled, -1.5);
    (void)korvane::FormatNumber(x);
    (void)korvane::CleanSigns(canonical);
    return 0;
}
