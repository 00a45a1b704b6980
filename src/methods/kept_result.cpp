#include "methods/kept_result.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <thread>

#include "formula/compiled_formula.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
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

// The largest |F(x(i)) - y(i)| of piece k at the given nodes (no more than kCheckedNodes: a piece has
// at most three): from the values of its printed numbers where the method gives them, otherwise from
// its program, which *program keeps (read now unless it holds one). A node where the evaluator
// cannot read the formula, or whose y is not finite, is left out.
double PieceDeviation(const RunResult& result, std::size_t k, std::span<const std::size_t> nodes,
                      const PrintedValues& printed, std::shared_ptr<const CompiledFormula>& program) {
    std::array<double, kCheckedNodes> xs{}, readXs{}, values{};
    std::array<bool, kCheckedNodes> read{};
    const std::size_t count = std::min(nodes.size(), kCheckedNodes);
    bool fromNumbers = static_cast<bool>(printed);
    for (std::size_t i = 0; i < count; ++i) {
        xs[i] = result.x[nodes[i]];
        readXs[i] = PrintedValueUnguarded(xs[i]);
        fromNumbers = fromNumbers && !std::isnan(readXs[i]);  // a non-finite x only the interpreter reads
    }
    if (fromNumbers && printed(result, k, std::span(readXs).first(count), std::span(values).first(count))) {
        read.fill(true);
    } else {
        if (!program) program = CompileFormula(result.pieces[k].formula);
        std::array<Evaluation, kCheckedNodes> evaluations{};
        program->EvaluateMany(std::span(xs).first(count), std::span(evaluations).first(count));
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = evaluations[i].value;
            read[i] = !evaluations[i].Faulty();
        }
    }
    double largest = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (read[i]) NoteDeviation(values[i], result.y[nodes[i]], largest);
    }
    return largest;
}

std::size_t NodeCount(const RunResult& result) {
    return std::min(result.x.size(), result.y.size());
}

void WarnBeyondAllowed(RunContext& run, double deviation, const std::vector<double>& y) {
    if (deviation > AllowedDeviation(y)) WarnInaccurateResult(run, deviation);
}

// The largest deviation of the first `pieces` pieces, each at the nodes of its interval. Their
// programs are not kept: tens of thousands of small programs would take more memory than the result
// text, and the plot compiles a piece as cheaply when it first samples it.
double PiecesDeviation(const RunResult& result, std::size_t span, std::size_t pieces,
                       const PrintedValues& printed) {
    FpFlagsGuard keepFlags;
    double largest = 0.0;
    std::vector<std::size_t> nodes(span + 1);
    for (std::size_t k = 0; k < pieces; ++k) {
        if (result.pieces[k].formula.empty()) continue;
        for (std::size_t i = 0; i <= span; ++i) {
            nodes[i] = k + i;
        }
        std::shared_ptr<const CompiledFormula> program = result.pieces[k].compiled;
        largest = std::max(largest, PieceDeviation(result, k, nodes, printed, program));
    }
    return largest;
}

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

namespace {

// The check of a result; *program gets the program the check of a single formula read, if it read one.
double Deviation(const RunResult& result, const PrintedValues& printed,
                 std::shared_ptr<const CompiledFormula>* program) {
    const std::size_t count = NodeCount(result);
    if (result.shape == ResultShape::Single) {
        if (result.pieces.empty()) return 0.0;
        FpFlagsGuard keepFlags;
        std::shared_ptr<const CompiledFormula> read = result.pieces.front().compiled;
        const double deviation = PieceDeviation(result, 0, SpreadNodes(count), printed, read);
        if (program) *program = std::move(read);
        return deviation;
    }
    const std::size_t span = result.shape == ResultShape::ParabolicPieces ? 2 : 1;
    // From the printed numbers a piece costs a few readings, so even the longest tables take no
    // threads (the piecewise and spline methods check their pieces as they build them).
    return PiecesDeviation(result, span, std::min(result.pieces.size(), count > span ? count - span : 0),
                           printed);
}

}  // namespace

double LargestDeviation(const RunResult& result) {
    return Deviation(result, result.printed, nullptr);
}

double AllowedDeviation(const std::vector<double>& y) {
    double largest = 0.0;
    for (double v : y) {
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    }
    return 1e-9 * largest;
}

void NoteDeviation(double value, double y, double& largest) {
    if (!std::isfinite(y)) return;
    const double deviation = std::fabs(value - y);
    largest =
        std::isfinite(deviation) ? std::max(largest, deviation) : std::numeric_limits<double>::infinity();
}

void KeepCheckedResult(RunContext& run, RunResult result, double largestDeviation) {
    const RunResult& kept = run.Result().emplace(std::move(result));
    WarnBeyondAllowed(run, largestDeviation, kept.y);
}

void KeepResult(RunContext& run, RunResult result) {
    RunResult& kept = run.Result().emplace(std::move(result));
    WarnBeyondAllowed(run, Deviation(kept, kept.printed, nullptr), kept.y);
}

PreparedFormula KeepSingleFormula(RunContext& run, std::string_view method, const std::vector<double>& x,
                                  const std::vector<double>& y, std::string& formula, int degree,
                                  const std::vector<double>& dy, PrintedValues printed) {
    std::vector<std::string> formulas;
    formulas.push_back(std::move(formula));
    RunResult result = MakeResult(method, x, y, ResultShape::Single, std::move(formulas), degree);
    result.dy = dy;
    result.printed = std::move(printed);
    formula.clear();
    return KeepSingleResult(run, std::move(result));
}

std::shared_ptr<const CompiledFormula> PieceProgram(RunContext& run, std::size_t k) {
    const ResultPiece& piece = run.Result()->pieces.at(k);
    return piece.compiled ? piece.compiled : CompileFormula(piece.formula);
}

const std::string& KeptFormula(RunContext& run) {
    static const std::string kNone;
    return run.Result() && !run.Result()->pieces.empty() ? run.Result()->pieces.front().formula : kNone;
}

std::shared_ptr<const CompiledFormula> KeptProgram(RunContext& run) {
    if (!run.Result() || run.Result()->pieces.empty()) return CompileFormula(std::string());
    ResultPiece& piece = run.Result()->pieces.front();
    if (!piece.compiled) piece.compiled = CompileFormula(piece.formula);
    return piece.compiled;
}

PreparedFormula KeepSingleResult(RunContext& run, RunResult result) {
    RunResult& kept = run.Result().emplace(std::move(result));
    PreparedFormula prepared{kept.printed, [&run] { return KeptProgram(run); }};
    if (run.CompilesAhead() && kept.printed && !kept.pieces.empty()) {
        // The thread compiles its own copy (the kept result may be replaced before it is done) and is
        // not waited for: a program nobody asks for is dropped when it is done.
        try {
            std::promise<std::shared_ptr<const CompiledFormula>> promise;
            std::shared_future<std::shared_ptr<const CompiledFormula>> ahead = promise.get_future().share();
            std::thread(
                [](std::string formula, std::promise<std::shared_ptr<const CompiledFormula>> done) {
                    try {
                        done.set_value(CompileFormula(std::move(formula)));
                    } catch (...) {
                        done.set_exception(std::current_exception());
                    }
                },
                kept.pieces.front().formula, std::move(promise))
                .detach();
            prepared.program = [&run, ahead] {
                std::shared_ptr<const CompiledFormula> program = ahead.get();
                if (run.Result() && !run.Result()->pieces.empty() && !run.Result()->pieces.front().compiled) {
                    run.Result()->pieces.front().compiled = program;
                }
                return program;
            };
        } catch (const std::system_error&) {  // no thread to be had: compiled when asked for
        }
    }
    if (!kept.pieces.empty()) {
        WarnBeyondAllowed(run, Deviation(kept, kept.printed, &kept.pieces.front().compiled), kept.y);
    }
    return prepared;
}

}  // namespace korvane
