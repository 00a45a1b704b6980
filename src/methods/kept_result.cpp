#include "methods/kept_result.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <span>
#include <system_error>
#include <thread>

#include "formula/compiled_formula.h"
#include "methods/protocol.h"

namespace korvane {

namespace {

// Below this many pieces a thread of its own costs more than it saves.
constexpr std::size_t kPiecesPerThread = 256;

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

// The largest deviation of a formula's program at the given nodes of the table.
double ProgramDeviation(const CompiledFormula& compiled, const RunResult& result,
                        std::span<const std::size_t> nodes) {
    // Never more than kCheckedNodes nodes: a piece has at most three.
    std::array<double, kCheckedNodes> xs{};
    std::array<Evaluation, kCheckedNodes> values{};
    const std::size_t count = std::min(nodes.size(), kCheckedNodes);
    for (std::size_t k = 0; k < count; ++k) {
        xs[k] = result.x[nodes[k]];
    }
    compiled.EvaluateMany(std::span(xs).first(count), std::span(values).first(count));
    double largest = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const double y = result.y[nodes[k]];
        if (!std::isfinite(y) || values[k].Faulty()) continue;
        const double deviation = std::fabs(values[k].value - y);
        largest =
            std::isfinite(deviation) ? std::max(largest, deviation) : std::numeric_limits<double>::infinity();
    }
    return largest;
}

// The piece's program: the one it keeps, or its formula read and compiled now.
std::shared_ptr<const CompiledFormula> PieceProgram(const ResultPiece& piece) {
    return piece.compiled ? piece.compiled : PreparedFormula(piece.formula).program;
}

std::size_t NodeCount(const RunResult& result) {
    return std::min(result.x.size(), result.y.size());
}

void WarnBeyondAllowed(RunContext& run, double deviation, const std::vector<double>& y) {
    if (deviation > AllowedDeviation(y)) WarnInaccurateResult(run, deviation);
}

// The programs of the pieces, by index; a check fills those it reads, for the result to keep.
using Programs = std::vector<std::shared_ptr<const CompiledFormula>>;

// The largest deviation of the pieces first..last-1 (from 0), each at the nodes of its interval.
double PiecesDeviation(const RunResult& result, std::size_t span, std::size_t first, std::size_t last,
                       Programs* programs) {
    double largest = 0.0;
    std::vector<std::size_t> nodes(span + 1);
    for (std::size_t k = first; k < last; ++k) {
        if (result.pieces[k].formula.empty()) continue;
        for (std::size_t i = 0; i <= span; ++i) {
            nodes[i] = k + i;
        }
        std::shared_ptr<const CompiledFormula> program = PieceProgram(result.pieces[k]);
        largest = std::max(largest, ProgramDeviation(*program, result, nodes));
        if (programs) (*programs)[k] = std::move(program);
    }
    return largest;
}

double Deviation(const RunResult& result, Programs* programs);

}  // namespace

RunResult MakeResult(std::string_view method, std::vector<double> x, std::vector<double> y, ResultShape shape,
                     std::vector<std::string> formulas, int degree) {
    RunResult result;
    result.method = method;
    result.shape = shape;
    const std::size_t span = shape == ResultShape::ParabolicPieces ? 2 : 1;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        ResultPiece piece{std::move(formulas[k]), 0.0, 0.0, degree};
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
    return Deviation(result, nullptr);
}

namespace {

double Deviation(const RunResult& result, Programs* programs) {
    const std::size_t count = NodeCount(result);
    if (result.shape == ResultShape::Single) {
        if (result.pieces.empty()) return 0.0;
        std::shared_ptr<const CompiledFormula> program = PieceProgram(result.pieces.front());
        const double deviation = ProgramDeviation(*program, result, SpreadNodes(count));
        if (programs) programs->front() = std::move(program);
        return deviation;
    }
    const std::size_t span = result.shape == ResultShape::ParabolicPieces ? 2 : 1;
    const std::size_t pieces = std::min(result.pieces.size(), count > span ? count - span : 0);
    // Every piece is read, compiled and evaluated on its own: long tables share the work among threads.
    const std::size_t threads = std::clamp<std::size_t>(pieces / kPiecesPerThread, 1,
                                                        std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::future<double>> parts;
    double largest = 0.0;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t first = t * pieces / threads, last = (t + 1) * pieces / threads;
        try {
            parts.push_back(std::async(std::launch::async, PiecesDeviation, std::cref(result), span, first,
                                       last, programs));
        } catch (const std::system_error&) {  // no thread to be had: this one does the share
            largest = std::max(largest, PiecesDeviation(result, span, first, last, programs));
        }
    }
    largest = std::max(largest, PiecesDeviation(result, span, 0, pieces / threads, programs));
    for (std::future<double>& part : parts) {
        largest = std::max(largest, part.get());
    }
    return largest;
}

// Checks the kept result; a single formula keeps the program the check read. The programs of pieces
// are not kept: tens of thousands of small programs would take more memory than the result text, and
// the plot compiles a piece as cheaply when it first samples it.
double CheckKept(RunResult& kept) {
    Programs programs(kept.pieces.size());
    const double deviation = Deviation(kept, kept.shape == ResultShape::Single ? &programs : nullptr);
    for (std::size_t k = 0; k < programs.size(); ++k) {
        kept.pieces[k].compiled = std::move(programs[k]);
    }
    return deviation;
}

}  // namespace

double AllowedDeviation(const std::vector<double>& y) {
    double largest = 0.0;
    for (double v : y) {
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    }
    return 1e-9 * largest;
}

void KeepResult(RunContext& run, RunResult result) {
    RunResult& kept = run.Result().emplace(std::move(result));
    WarnBeyondAllowed(run, CheckKept(kept), kept.y);
}

PreparedFormula KeepSingleFormula(RunContext& run, std::string_view method, const std::vector<double>& x,
                                  const std::vector<double>& y, std::string& formula, int degree,
                                  const std::vector<double>& dy) {
    std::vector<std::string> formulas;
    formulas.push_back(std::move(formula));
    RunResult result = MakeResult(method, x, y, ResultShape::Single, std::move(formulas), degree);
    result.dy = dy;
    PreparedFormula prepared = KeepSingleResult(run, std::move(result));
    formula = run.Result()->pieces.front().formula;
    return prepared;
}

std::shared_ptr<const CompiledFormula> PieceProgram(RunContext& run, std::size_t k) {
    return PieceProgram(run.Result()->pieces.at(k));
}

PreparedFormula KeepSingleResult(RunContext& run, RunResult result) {
    RunResult& kept = run.Result().emplace(std::move(result));
    if (kept.pieces.empty()) return PreparedFormula(std::string());
    WarnBeyondAllowed(run, CheckKept(kept), kept.y);
    return PreparedFormula(kept.pieces.front().compiled);
}

}  // namespace korvane
