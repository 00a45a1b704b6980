#include "methods/kept_result.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "methods/protocol.h"

namespace korvane {

namespace {

// The nodes a single formula is checked at: all of them, or kCheckedNodes spread evenly.
std::vector<std::size_t> SpreadNodes(std::size_t count) {
    std::vector<std::size_t> nodes;
    if (count <= kCheckedNodes) {
        for (std::size_t i = 0; i < count; ++i) {
            nodes.push_back(i);
        }
        return nodes;
    }
    for (std::size_t k = 0; k < kCheckedNodes; ++k) {
        nodes.push_back(k * (count - 1) / (kCheckedNodes - 1));
    }
    return nodes;
}

// The largest deviation of one printed formula at the nodes first..last of the table.
double FormulaDeviation(std::string formula, const RunResult& result, std::span<const std::size_t> nodes) {
    NormaliseFormula(formula);
    const CompiledFormula compiled(formula);
    std::vector<double> xs;
    xs.reserve(nodes.size());
    for (std::size_t i : nodes) {
        xs.push_back(result.x[i]);
    }
    std::vector<Evaluation> values(xs.size());
    compiled.EvaluateMany(xs, values);
    double largest = 0.0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const double y = result.y[nodes[k]];
        if (!std::isfinite(y) || values[k].Faulty()) continue;
        const double deviation = std::fabs(values[k].value - y);
        largest = std::isfinite(deviation) ? std::max(largest, deviation) : std::numeric_limits<double>::infinity();
    }
    return largest;
}

}  // namespace

RunResult MakeResult(std::string_view method, std::vector<double> x, std::vector<double> y, ResultShape shape,
                     const std::vector<std::string>& formulas, int degree) {
    RunResult result;
    result.method = method;
    result.shape = shape;
    const std::size_t span = shape == ResultShape::ParabolicPieces ? 2 : 1;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        ResultPiece piece{formulas[k], 0.0, 0.0, degree};
        if (shape == ResultShape::Single) {
            const auto [low, high] = std::minmax_element(x.begin(), x.end());
            piece.from = x.empty() ? 0.0 : *low;
            piece.to = x.empty() ? 0.0 : *high;
        } else if (k + span < x.size()) {
            piece.from = x[k];
            piece.to = x[k + span];
        }
        result.pieces.push_back(std::move(piece));
    }
    result.x = std::move(x);
    result.y = std::move(y);
    return result;
}

double LargestDeviation(const RunResult& result) {
    const std::size_t count = std::min(result.x.size(), result.y.size());
    if (result.shape == ResultShape::Single) {
        if (result.pieces.empty()) return 0.0;
        return FormulaDeviation(result.pieces.front().formula, result, SpreadNodes(count));
    }
    const std::size_t span = result.shape == ResultShape::ParabolicPieces ? 2 : 1;
    double largest = 0.0;
    std::vector<std::size_t> nodes;
    for (std::size_t k = 0; k < result.pieces.size() && k + span < count; ++k) {
        if (result.pieces[k].formula.empty()) continue;
        nodes.clear();
        for (std::size_t i = k; i <= k + span; ++i) {
            nodes.push_back(i);
        }
        largest = std::max(largest, FormulaDeviation(result.pieces[k].formula, result, nodes));
    }
    return largest;
}

double AllowedDeviation(const std::vector<double>& y) {
    double largest = 0.0;
    for (double v : y) {
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    }
    return 1e-9 * largest;
}

void KeepResult(RunContext& run, RunResult result) {
    std::optional<RunResult>& kept = run.Result();
    kept = std::move(result);
    const double deviation = LargestDeviation(*kept);
    if (deviation > AllowedDeviation(kept->y)) WarnInaccurateResult(run, deviation);
}

}  // namespace korvane
