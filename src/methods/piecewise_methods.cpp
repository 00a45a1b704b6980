// Piecewise linear and piecewise parabolic interpolation: one short formula per piece.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formula/evaluator.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "methods/kept_result.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/printed_values.h"
#include "methods/protocol.h"
#include "methods/step.h"
#include "table/function_table.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

// The nodes of piece i (from 1): x(i-1), x(i) and, for a parabola, x(i+1).
std::span<const double> PieceNodes(const std::vector<double>& x, std::size_t i, bool parabolic) {
    return std::span(x).subspan(i - 1, parabolic ? 3 : 2);
}

// The coefficients of piece i's Lagrange form, c(j) = y(j) / the product of x(j) - x(k) over its
// other nodes k.
std::array<double, 3> PieceCoefficients(const std::vector<double>& x, const std::vector<double>& y,
                                        std::size_t i, bool parabolic) {
    if (!parabolic) {
        const double a = x[i - 1], b = x[i];
        return {y[i - 1] / (a - b), y[i] / (b - a), 0.0};
    }
    const double a = x[i - 1], b = x[i], c = x[i + 1];
    return {y[i - 1] / ((a - b) * (a - c)), y[i] / ((b - a) * (b - c)), y[i + 1] / ((c - a) * (c - b))};
}

// Piece i in Lagrange form with its coefficients c: the line through its two nodes or the parabola
// through its three.
std::string PieceText(const std::vector<double>& x, const std::array<double, 3>& c, std::size_t i,
                      bool parabolic) {
    const std::span<const double> nodes = PieceNodes(x, i, parabolic);
    std::string text;
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        Append(text, {j == 0 ? "" : "+", FormatNumber(Checked(c[j]))});
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            if (k != j) Append(text, {"*(x-", FormatNumber(nodes[k]), ")"});
        }
    }
    return text;
}

// A piece's coefficients c, as computed, made those it prints (PrintedValue), as many as its nodes
// (given as printed); false when one of them is not finite. Its value at x as read is then
// SmallLagrangeValue(printedNodes, c, x) (printed_values.h).
bool ToPrinted(std::array<double, 3>& c, std::span<const double> printedNodes) {
    for (std::size_t j = 0; j < printedNodes.size(); ++j) {
        c[j] = PrintedValueUnguarded(c[j]);
        if (!std::isfinite(c[j]) || !std::isfinite(printedNodes[j])) return false;
    }
    return true;
}

// The pieces' values from their printed numbers, for the kept result.
PrintedValues PieceValues(bool parabolic) {
    return [parabolic](const RunResult& result, std::size_t k, std::span<const double> xs,
                       std::span<double> out) {
        std::array<double, 3> c = PieceCoefficients(result.x, result.y, k + 1, parabolic);
        std::array<double, 3> nodes{};
        const std::size_t count = parabolic ? 3 : 2;
        for (std::size_t j = 0; j < count; ++j) {
            nodes[j] = PrintedValueUnguarded(result.x[k + j]);
        }
        if (!ToPrinted(c, std::span(nodes).first(count))) return false;
        for (std::size_t j = 0; j < xs.size(); ++j) {
            out[j] = SmallLagrangeValue(std::span(nodes).first(count), std::span(c).first(count), xs[j]);
        }
        return true;
    };
}

// True when a coefficient of the line or parabola through these nodes cannot stand for its value.
bool PieceCoefficientsLost(const std::vector<double>& x, const std::vector<double>& y, std::size_t i,
                           bool parabolic) {
    if (!parabolic) {
        const double a = x[i - 1], b = x[i];
        return CoefficientLost(y[i - 1], y[i - 1] / (a - b)) || CoefficientLost(y[i], y[i] / (b - a));
    }
    const double a = x[i - 1], b = x[i], c = x[i + 1];
    return CoefficientLost(y[i - 1], y[i - 1] / ((a - b) * (a - c))) ||
           CoefficientLost(y[i], y[i] / ((b - a) * (b - c))) ||
           CoefficientLost(y[i + 1], y[i + 1] / ((c - a) * (c - b)));
}

// The linear piece serving a, for rising nodes: its interval holds a, a shared node belongs to the left
// interval, and points outside use the nearest end piece. 0 when no rule matched.
int LinearPieceForRising(const std::vector<double>& x, double a) {
    const std::size_t n = x.size() - 1;
    if (a <= x[1]) return 1;
    if (a >= x[n]) return static_cast<int>(n);
    for (std::size_t i = 1; i <= n - 1; ++i) {
        if (x[i] < a && a <= x[i + 1]) return static_cast<int>(i + 1);
    }
    return 0;
}

// The parabolic piece centred on the node nearest to a, for rising nodes; a halfway point goes to the
// left centre.
int ParabolicPieceForRising(const std::vector<double>& x, double a) {
    const std::size_t n = x.size() - 1;
    if (a <= x[1]) return 1;
    if (a >= x[n - 1]) return static_cast<int>(n - 1);
    for (std::size_t i = 1; i <= n - 1; ++i) {
        const double m = (x[i] + x[i + 1]) / 2;
        if (x[i] < a && a <= m) return static_cast<int>(i);
        if (m < a && a <= x[i + 1]) return static_cast<int>(i + 1);
    }
    return 0;
}

// The piece serving a. Falling nodes take the mirror image of the rules for rising ones: x and a are
// negated (exactly), so the piece whose interval holds a is found for them too.
int PieceFor(const std::vector<double>& x, double a, bool parabolic) {
    if (x.front() < x.back()) return parabolic ? ParabolicPieceForRising(x, a) : LinearPieceForRising(x, a);
    std::vector<double> mirrored(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        mirrored[i] = -x[i];
    }
    return parabolic ? ParabolicPieceForRising(mirrored, -a) : LinearPieceForRising(mirrored, -a);
}

// A table with a piece whose coefficients cannot be written is refused.
std::string_view PiecesRefusal(const FunctionTable& table, bool parabolic) {
    const std::size_t pieceCount = parabolic ? table.x.size() - 2 : table.x.size() - 1;
    for (std::size_t i = 1; i <= pieceCount; ++i) {
        if (PieceCoefficientsLost(table.x, table.y, i, parabolic)) return texts::kPieceCoefficientsOutOfRange;
    }
    return {};
}

// The pieces, each written with its interval; returns the pieces as written. The accuracy check is
// done here, where each piece's numbers are at hand: `largestDeviation` gets the largest deviation of
// the pieces written at their nodes (the values those of PieceValues).
std::vector<std::string> WritePieces(RunContext& run, const FunctionTable& table, bool parabolic,
                                     double& largestDeviation) {
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    const std::size_t pieceCount = parabolic ? x.size() - 2 : x.size() - 1;
    const std::size_t span = parabolic ? 3 : 2;
    // The check's arithmetic leaves no flag to the caller; the statements here clear their own.
    FpFlagsGuard keepFlags;
    std::vector<double> printedX(x.size());  // the nodes in the text and as x
    std::transform(x.begin(), x.end(), printedX.begin(), PrintedValueUnguarded);
    std::vector<std::string> pieces(pieceCount);
    largestDeviation = 0.0;
    for (std::size_t i = 1; i <= pieceCount; ++i) {
        std::string piece;
        std::array<double, 3> c{};
        StepThen(
            [&] {
                c = PieceCoefficients(x, y, i, parabolic);
                return PieceText(x, c, i, parabolic);
            },
            [&](std::string built) {
                piece = std::move(built);
                const std::span<const double> nodes = std::span(printedX).subspan(i - 1, span);
                if (!ToPrinted(c, nodes)) return;
                for (std::size_t j = 0; j < span; ++j) {
                    NoteDeviation(SmallLagrangeValue(nodes, std::span(c).first(span), nodes[j]), y[i - 1 + j],
                                  largestDeviation);
                }
            });
        piece = CleanSigns(std::move(piece));
        run.AppendResultText(Concat(
            {texts::kIntervalLead, FormatNumber(x[i - 1]), ",", FormatNumber(parabolic ? x[i + 1] : x[i]),
             parabolic ? texts::kPiecewiseParabolaLabel : texts::kPiecewiseLinearLabel, kCrLf,
             "    F(x)=", piece, kCrLf, kCrLf}));
        pieces[i - 1] = std::move(piece);
    }
    return pieces;
}

void RunPiecewise(RunContext& run, bool parabolic) {
    const std::optional<FunctionTable> table = OpenMethodRun(
        run,
        {.minimumNodes = parabolic ? 3u : 2u,
         .monotoneNodes = true,
         .refusal = [parabolic](const FunctionTable& t) { return PiecesRefusal(t, parabolic); },
         .opening =
             [parabolic](const FunctionTable& t) {
                 return Concat({t.echo, kCrLf, kCrLf,
                                parabolic ? texts::kPiecewiseParabolaHeading : texts::kPiecewiseLinearHeading,
                                kCrLf, kCrLf});
             }});
    if (!table) return;
    const std::vector<double>& x = table->x;

    double largestDeviation = 0.0;
    std::vector<std::string> pieces = WritePieces(run, *table, parabolic, largestDeviation);
    RunResult result =
        MakeResult(parabolic ? method_names::kPiecewiseParabola : method_names::kPiecewiseLinear, x, table->y,
                   parabolic ? ResultShape::ParabolicPieces : ResultShape::Pieces, pieces, parabolic ? 2 : 1);
    result.printed = PieceValues(parabolic);
    KeepCheckedResult(run, std::move(result), largestDeviation);

    if (const std::optional<double> a = AskEvaluationPoint(run)) {
        const int k = PieceFor(x, *a, parabolic);
        if (k >= 1) {
            const std::shared_ptr<const CompiledFormula> program = PieceProgram(run, k - 1);
            if (const std::optional<double> value = EvaluateForResult(run, *program, *a)) {
                run.AppendResultText(StandardValueLines(" x=", "    F(", {*a, *value}, true));
            }
        }
    }
    AskPlotPieces(run, x, BoundedArray<std::string>(1, std::move(pieces)),
                  parabolic ? PlotMode::ParabolicPieces : PlotMode::Pieces);
}

}  // namespace

// cSubsectionLInS
void RunPiecewiseLinear(RunContext& run) {
    RunPiecewise(run, false);
}

// cSubsectionPInS
void RunPiecewiseParabola(RunContext& run) {
    RunPiecewise(run, true);
}

}  // namespace korvane
