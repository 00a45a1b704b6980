// The four cubic-spline commands: the spline through all nodes, determined by its slopes or its
// second derivatives at the nodes, with given end slopes or given end second derivatives.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "methods/kept_result.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/printed_values.h"
#include "methods/protocol.h"
#include "methods/step.h"
#include "methods/tridiagonal.h"
#include "table/function_table.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

// The wording that differs between given end slopes and given end second derivatives. RunSpline
// takes it from here, so the same code serves both kinds of end value.
struct EndValueTexts {
    std::string_view heading;
    std::string_view leftPrompt;
    std::string_view rightPrompt;
    std::string_view echoStart;
};

constexpr std::string_view kPieceOpen = "    S";
constexpr std::string_view kPieceEquals = "(x)=";
constexpr EndValueTexts kFirstDerivatives{
    texts::kFirstDerivativeEndsHeading, texts::kFirstDerivativeLeftPrompt, texts::kFirstDerivativeRightPrompt,
    texts::kFirstDerivativeEndsLead};
constexpr EndValueTexts kSecondDerivatives{
    texts::kSecondDerivativeEndsHeading, texts::kSecondDerivativeLeftPrompt,
    texts::kSecondDerivativeRightPrompt, texts::kSecondDerivativeEndsLead};

// The nodes x(0..n), y(0..n), the interval lengths h(1..n) and, for the interior nodes 1..n-1, the
// neighbour weights λ, μ and the right-hand side rhs of each node's equation (g for the slopes, d
// for the second derivatives). Index 0 of h, λ, μ and rhs is unused, so indices read as nodes.
struct Spline {
    // RunSpline turns away tables with duplicate nodes before filling these, because every h(i) is
    // later used as a divisor.
    std::vector<double> x, y;
    int n = 0;
    std::vector<double> h;
    std::vector<double> lambda, mu, rhs;
};

using SolveSpline = void (*)(const Spline& s, double vL, double vR, std::vector<double>& parameters);
// The numbers piece i prints: a = x(i-1), b = x(i), h(i) and its coefficients.
using PieceNumbers = CubicPieceNumbers;
using BuildPiece = std::string (*)(const PieceNumbers& numbers);
using PieceNumbersOf = PieceNumbers (*)(const std::vector<double>& x, const std::vector<double>& y, double h,
                                        const std::vector<double>& parameters, int i);
using PieceValue = double (*)(const PieceNumbers& printed, double x);

struct SplineCommand {
    const EndValueTexts& ends;
    std::size_t minimumNodes;  // n + 1 for the smallest n the command accepts
    std::string_view refusal;
    bool secondDerivativeForm;  // coefficients d(i) of the moments instead of g(i) of the slopes
    SolveSpline solve;
    BuildPiece piece;
    PieceNumbersOf numbers;  // the numbers the piece prints
    PieceValue value;        // the piece's value from its printed numbers
};

// h(i), and for every interior node λ(i), μ(i) and the right-hand side of its continuity equation.
void ComputeCoefficients(Spline& s, bool secondDerivativeForm) {
    const int n = s.n;
    const auto size = static_cast<std::size_t>(n) + 1;
    s.h.assign(size, 0.0);
    s.lambda.assign(size, 0.0);
    s.mu.assign(size, 0.0);
    s.rhs.assign(size, 0.0);
    for (int i = 1; i <= n; ++i) {
        Step([&] { s.h.at(i) = s.x.at(i) - s.x.at(i - 1); });
    }
    for (int i = 1; i <= n - 1; ++i) {
        double t = 0.0;
        // t spans both intervals next to node i, so λ(i) + μ(i) = 1. For x = 0, 1, 3 the lengths
        // are 1 and 2, t = 3, λ(1) = 2/3 and μ(1) = 1/3.
        Step([&] { t = s.h.at(i) + s.h.at(i + 1); });
        Step([&] { s.lambda.at(i) = s.h.at(i + 1) / t; });
        Step([&] { s.mu.at(i) = s.h.at(i) / t; });
        if (secondDerivativeForm) {
            // Six times the second divided difference. With y = 0, 1, 9 on the nodes 0, 1, 3: (8/2
            // - 1/1) * 6 / 3 = 6.
            Step([&] {
                s.rhs.at(i) =
                    ((s.y.at(i + 1) - s.y.at(i)) / s.h.at(i + 1) - (s.y.at(i) - s.y.at(i - 1)) / s.h.at(i)) *
                    6 / t;
            });
        } else {
            // Three times the weighted mean of the two chord slopes, where the slope over the
            // shorter interval gets the larger weight. With y = 0, 1, 9 on the nodes 0, 1, 3: (8 *
            // 1/3 / 2 + 1 * 2/3 / 1) * 3 = 6.
            Step([&] {
                s.rhs.at(i) = ((s.y.at(i + 1) - s.y.at(i)) * s.mu.at(i) / s.h.at(i + 1) +
                               (s.y.at(i) - s.y.at(i - 1)) * s.lambda.at(i) / s.h.at(i)) *
                              3;
            });
        }
    }
}

// Slopes with the end slopes given: the interior slopes m(1..n-1) solve one row per interior node.
void SolveSlopesEndSlopes(const Spline& s, double vL, double vR, std::vector<double>& m) {
    const int n = s.n;
    // Matrix row k - 1 belongs to node k, as the end nodes have no row. This needs n >= 2:
    // Tridiagonal throws for a size below 1.
    Tridiagonal A(n - 1);
    std::vector<double> r(static_cast<std::size_t>(n - 1), 0.0);
    std::vector<double> z;
    for (int k = 1; k <= n - 1; ++k) {
        Step([&] { A.Diag(k - 1) = 2; });
    }
    // In the slope equations λ(k) weighs the left neighbour and μ(k) the right one. λ(1) and
    // μ(n-1) get no matrix entry, since they multiply the known end slopes.
    for (int k = 2; k <= n - 1; ++k) {
        Step([&] { A.Sub(k - 1) = s.lambda.at(k); });
    }
    for (int k = 1; k <= n - 2; ++k) {
        Step([&] { A.Super(k - 1) = s.mu.at(k); });
    }
    Step([&] { m.at(0) = vL; });
    Step([&] { m.at(n) = vR; });
    for (int k = 1; k <= n - 1; ++k) {
        Step([&] { r.at(k - 1) = s.rhs.at(k); });
    }
    // Moves the known end slopes to the right-hand side. For n = 2 this line and the next change
    // the same element, so each must subtract from the current value. With nodes 0, 1, 3, values
    // 0, 1, 9 and end slopes 0 and 6: 6 - 2/3 * 0 - 1/3 * 6 = 4, and the diagonal 2 gives the
    // slope 2.
    Step([&] { r.at(0) = r.at(0) - s.lambda.at(1) * m.at(0); });
    Step([&] { r.at(n - 2) = r.at(n - 2) - s.mu.at(n - 1) * m.at(n); });
    // If the solver throws before it sizes z, each z.at() below throws inside its own Step and the
    // interior slopes keep their initial zeros.
    Step([&] { SolveTridiagonal(A, r, z); });
    for (int k = 1; k <= n - 1; ++k) {
        Step([&] { m.at(k) = z.at(k - 1); });
    }
}

// Slopes with the end second derivatives given: all slopes m(0..n), one row per node.
void SolveSlopesEndCurvatures(const Spline& s, double vL, double vR, std::vector<double>& m) {
    const int n = s.n;
    Tridiagonal A(n + 1);
    std::vector<double> r(static_cast<std::size_t>(n) + 1, 0.0);
    std::vector<double> z;
    for (int k = 1; k <= n + 1; ++k) {
        Step([&] { A.Diag(k - 1) = 2; });
    }
    // The end rows read 2*m(0) + m(1) and m(n-1) + 2*m(n). They state the second derivative of the
    // first and last piece at the outer node in terms of slopes.
    Step([&] { A.Super(0) = 1; });
    Step([&] { A.Sub(n) = 1; });
    // Here a matrix row has the number of its node, so row k - 1 takes the weights of node k - 1
    // without a shift.
    for (int k = 2; k <= n; ++k) {
        Step([&] { A.Sub(k - 1) = s.lambda.at(k - 1); });
        Step([&] { A.Super(k - 1) = s.mu.at(k - 1); });
    }
    // With nodes 0, 1, 3, values 0, 1, 9 and both end second derivatives 2, this gives 1 * 3 / 1 -
    // 2 * 1 / 2 = 2, and the last row gets 8 * 3 / 2 + 2 * 2 / 2 = 14. The slopes 0, 2, 6 satisfy
    // both rows.
    Step([&] { r.at(0) = (s.y.at(1) - s.y.at(0)) * 3 / s.h.at(1) - vL * s.h.at(1) / 2; });
    for (int k = 2; k <= n; ++k) {
        Step([&] { r.at(k - 1) = s.rhs.at(k - 1); });
    }
    Step([&] { r.at(n) = (s.y.at(n) - s.y.at(n - 1)) * 3 / s.h.at(n) + s.h.at(n) * vR / 2; });
    Step([&] { SolveTridiagonal(A, r, z); });
    for (int i = 0; i <= n; ++i) {
        Step([&] { m.at(i) = z.at(i); });
    }
}

// Second derivatives with the end slopes given: all M(0..n), one row per node.
void SolveMomentsEndSlopes(const Spline& s, double vL, double vR, std::vector<double>& M) {
    const int n = s.n;
    Tridiagonal A(n + 1);
    std::vector<double> r(static_cast<std::size_t>(n) + 1, 0.0);
    std::vector<double> z;
    for (int k = 1; k <= n + 1; ++k) {
        Step([&] { A.Diag(k - 1) = 2; });
    }
    // The end rows tie the slope of the outer pieces at the end nodes to the given values, written
    // in second derivatives.
    Step([&] { A.Super(0) = 1; });
    Step([&] { A.Sub(n) = 1; });
    for (int k = 2; k <= n; ++k) {
        // The weights change sides compared with the slope systems: for second derivatives μ
        // weighs the left neighbour and λ the right one.
        Step([&] { A.Sub(k - 1) = s.mu.at(k - 1); });
        Step([&] { A.Super(k - 1) = s.lambda.at(k - 1); });
    }
    // The gap between the first chord slope and the given end slope, scaled by 6 / h(1). With
    // nodes 0, 1, 3, values 0, 1, 9 and end slopes 0 and 6, this is (1 - 0) * 6 / 1 = 6 and the
    // last row gets (6 - 4) * 6 / 2 = 6, which all second derivatives equal to 2 satisfy.
    Step([&] { r.at(0) = ((s.y.at(1) - s.y.at(0)) / s.h.at(1) - vL) * 6 / s.h.at(1); });
    for (int k = 2; k <= n; ++k) {
        Step([&] { r.at(k - 1) = s.rhs.at(k - 1); });
    }
    Step([&] { r.at(n) = (vR - (s.y.at(n) - s.y.at(n - 1)) / s.h.at(n)) * 6 / s.h.at(n); });
    Step([&] { SolveTridiagonal(A, r, z); });
    for (int i = 0; i <= n; ++i) {
        Step([&] { M.at(i) = z.at(i); });
    }
}

// Second derivatives with the end second derivatives given: the interior M(1..n-1).
void SolveMomentsEndCurvatures(const Spline& s, double vL, double vR, std::vector<double>& M) {
    const int n = s.n;
    Tridiagonal A(n - 1);
    std::vector<double> r(static_cast<std::size_t>(n - 1), 0.0);
    std::vector<double> z;
    for (int k = 1; k <= n - 1; ++k) {
        Step([&] { A.Diag(k - 1) = 2; });
    }
    for (int k = 2; k <= n - 1; ++k) {
        Step([&] { A.Sub(k - 1) = s.mu.at(k); });
    }
    for (int k = 1; k <= n - 2; ++k) {
        Step([&] { A.Super(k - 1) = s.lambda.at(k); });
    }
    Step([&] { M.at(0) = vL; });
    Step([&] { M.at(n) = vR; });
    // The first and last row are assigned straight from rhs, not adjusted in place, so they must
    // be different rows. That needs n >= 3; with n = 2 the later assignment would replace this one
    // and the left end value would be lost. For n = 3 the loop between them does not run.
    Step([&] { r.at(0) = s.rhs.at(1) - s.mu.at(1) * M.at(0); });
    for (int k = 2; k <= n - 2; ++k) {
        Step([&] { r.at(k - 1) = s.rhs.at(k); });
    }
    Step([&] { r.at(n - 2) = s.rhs.at(n - 1) - s.lambda.at(n - 1) * M.at(n); });
    Step([&] { SolveTridiagonal(A, r, z); });
    for (int k = 1; k <= n - 1; ++k) {
        Step([&] { M.at(k) = z.at(k - 1); });
    }
}

// The numbers piece i prints, from the nodes x, values y, h = h(i) and the node parameters.
PieceNumbers HermitePieceNumbers(const std::vector<double>& x, const std::vector<double>& y, double h,
                                 const std::vector<double>& m, int i) {
    const double h3 = std::pow(h, 3);
    const double h2 = std::pow(h, 2);
    return {x.at(i - 1), x.at(i), h, {y.at(i - 1) / h3, y.at(i) / h3, m.at(i - 1) / h2, m.at(i) / h2}};
}

PieceNumbers MomentPieceNumbers(const std::vector<double>& x, const std::vector<double>& y, double h,
                                const std::vector<double>& M, int i) {
    return {x.at(i - 1),
            x.at(i),
            h,
            {M.at(i - 1) / (h * 6), M.at(i) / (h * 6), (y.at(i - 1) - M.at(i - 1) * h * h / 6) / h,
             (y.at(i) - M.at(i) * h * h / 6) / h}};
}

// Piece i in Hermite form through the values and slopes at its two ends.
std::string HermitePiece(const PieceNumbers& p) {
    const std::string a = FormatNumber(p.a);
    const std::string b = FormatNumber(p.b);
    const std::string hText = FormatNumber(p.h);
    return Concat({FormatNumber(Checked(p.c[0])),
                   "*(x-",
                   b,
                   ")^2*(",
                   hText,
                   "+2*(x-",
                   a,
                   "))+",
                   FormatNumber(Checked(p.c[1])),
                   "*(x-",
                   a,
                   ")^2*(",
                   hText,
                   "+2*(",
                   b,
                   "-x))+",
                   FormatNumber(Checked(p.c[2])),
                   "*(x-",
                   b,
                   ")^2*(x-",
                   a,
                   ")+",
                   FormatNumber(Checked(p.c[3])),
                   "*(x-",
                   a,
                   ")^2*(x-",
                   b,
                   ")"});
}

// Piece i through the values and second derivatives at its two ends.
std::string MomentPiece(const PieceNumbers& p) {
    const std::string a = FormatNumber(p.a);
    const std::string b = FormatNumber(p.b);
    return Concat({FormatNumber(Checked(p.c[0])), "*(", b, "-x)^3+", FormatNumber(Checked(p.c[1])), "*(x-", a,
                   ")^3+", FormatNumber(Checked(p.c[2])), "*(", b, "-x)+", FormatNumber(Checked(p.c[3])),
                   "*(x-", a, ")"});
}

// The accuracy check of piece i where it is built: its values from its printed numbers at its two
// nodes (as PieceValues gives them) against the values there.
void NoteNodeDeviations(const SplineCommand& command, PieceNumbers p, const std::vector<double>& printedX,
                        const std::vector<double>& y, std::size_t i, double& largest) {
    p.a = printedX[i - 1];
    p.b = printedX[i];
    if (!ToPrinted(p, true)) return;
    for (std::size_t node : {i - 1, i}) {
        NoteDeviation(command.value(p, printedX[node]), y[node], largest);
    }
}

// The pieces, each built under the skip rule (a piece that fails stays empty), and the block that
// writes them with their intervals.
std::vector<std::string> BuildPieces(const Spline& s, const SplineCommand& command,
                                     const std::vector<double>& parameters, std::string& block,
                                     double& largestDeviation) {
    std::vector<std::string> pieces(static_cast<std::size_t>(s.n));
    // The check's arithmetic leaves no flag to the caller; the statements here clear their own.
    FpFlagsGuard keepFlags;
    std::vector<double> printedX(s.x.size());  // the nodes in the text and as x
    std::transform(s.x.begin(), s.x.end(), printedX.begin(), PrintedValueUnguarded);
    largestDeviation = 0.0;
    for (int i = 1; i <= s.n; ++i) {
        PieceNumbers p{};
        StepThen(
            [&] {
                p = command.numbers(s.x, s.y, s.h.at(i), parameters, i);
                return CleanSignsDoubledFirst(command.piece(p));
            },
            [&](std::string text) {
                pieces.at(i - 1) = std::move(text);
                NoteNodeDeviations(command, p, printedX, s.y, static_cast<std::size_t>(i), largestDeviation);
            });
    }
    for (int i = 1; i <= s.n; ++i) {
        StepThen(
            [&] {
                return Concat({kCrLf, texts::kSplineIntervalLead, FormatNumber(s.x.at(i - 1)),
                               texts::kSplineIntervalComma, FormatNumber(s.x.at(i)),
                               texts::kSplineIntervalLabel, kCrLf, kPieceOpen, std::to_string(i),
                               kPieceEquals, pieces.at(i - 1), kCrLf});
            },
            [&](const std::string& text) { block += text; });
    }
    return pieces;
}

// The pieces' values from their printed numbers (printed_values.h): the nodes and values from the
// result's table (h(i) = x(i) - x(i-1) formed again, the same operation), the node parameters kept.
PrintedValues PieceValues(std::vector<double> parameters, const SplineCommand& command) {
    return [m = std::make_shared<const std::vector<double>>(std::move(parameters)), numbers = command.numbers,
            value = command.value](const RunResult& result, std::size_t k, std::span<const double> xs,
                                   std::span<double> out) {
        const int i = static_cast<int>(k) + 1;
        const double h = result.x.at(i) - result.x.at(i - 1);
        PieceNumbers p = numbers(result.x, result.y, h, *m, i);
        if (!ToPrinted(p)) return false;
        for (std::size_t j = 0; j < xs.size(); ++j) {
            out[j] = value(p, xs[j]);
        }
        return true;
    };
}

// The spline run shared by the four commands: read, validate, open the output, ask for the end
// values, solve for the node parameters, write the pieces, offer the plot.
void RunSpline(RunContext& run, std::string_view method, const SplineCommand& command) {
    std::optional<FunctionTable> table =
        OpenMethodRun(run, {.minimumNodes = command.minimumNodes,
                            .shapeRefusal = command.refusal,
                            .monotoneNodes = true,  // nodes that turn back make pieces overlap
                            .opening = [&command](const FunctionTable& t) {
                                return Concat({t.echo, kCrLf, command.ends.heading, kCrLf});
                            }});
    if (!table) return;
    Spline s;
    s.x = std::move(table->x);
    s.y = std::move(table->y);
    s.n = static_cast<int>(s.x.size()) - 1;
    Step([&] { ComputeCoefficients(s, command.secondDerivativeForm); });

    const std::string left = run.InputBox(command.ends.leftPrompt, texts::kEndValueTitle, "0");
    if (left.empty()) return;
    const double vL = AnswerNumber(left);
    const std::string right = run.InputBox(command.ends.rightPrompt, texts::kEndValueTitle, "1");
    if (right.empty()) return;
    const double vR = AnswerNumber(right);
    StepThen(
        [&] {
            return Concat(
                {command.ends.echoStart, FormatNumber(vL), texts::kEndValueJoin, FormatNumber(vR), kCrLf});
        },
        [&](const std::string& text) { run.AppendResultText(text); });

    std::vector<double> parameters(static_cast<std::size_t>(s.n + 1), 0.0);
    Step([&] { command.solve(s, vL, vR, parameters); });
    std::string block;
    double largestDeviation = 0.0;
    std::vector<std::string> pieces = BuildPieces(s, command, parameters, block, largestDeviation);
    run.AppendResultText(block);
    RunResult result = MakeResult(method, s.x, s.y, ResultShape::Pieces, pieces, 3);
    result.printed = PieceValues(std::move(parameters), command);
    KeepCheckedResult(run, std::move(result), largestDeviation);

    AskPlotPieces(run, s.x, BoundedArray<std::string>(1, std::move(pieces)), PlotMode::Pieces);
}

const SplineCommand kSlopesEndSlopes{.ends = kFirstDerivatives,
                                     .minimumNodes = 3,
                                     .refusal = texts::kTableMismatch,
                                     .secondDerivativeForm = false,
                                     .solve = SolveSlopesEndSlopes,
                                     .piece = HermitePiece,
                                     .numbers = HermitePieceNumbers,
                                     .value = HermiteCubicValue};
const SplineCommand kSlopesEndCurvatures{.ends = kSecondDerivatives,
                                         .minimumNodes = 3,
                                         .refusal = texts::kTableMismatch,
                                         .secondDerivativeForm = false,
                                         .solve = SolveSlopesEndCurvatures,
                                         .piece = HermitePiece,
                                         .numbers = HermitePieceNumbers,
                                         .value = HermiteCubicValue};
const SplineCommand kMomentsEndSlopes{.ends = kFirstDerivatives,
                                      .minimumNodes = 3,
                                      .refusal = texts::kTableMismatch,
                                      .secondDerivativeForm = true,
                                      .solve = SolveMomentsEndSlopes,
                                      .piece = MomentPiece,
                                      .numbers = MomentPieceNumbers,
                                      .value = MomentCubicValue};
const SplineCommand kMomentsEndCurvatures{.ends = kSecondDerivatives,
                                          .minimumNodes = 4,
                                          .refusal = texts::kTooFewData,
                                          .secondDerivativeForm = true,
                                          .solve = SolveMomentsEndCurvatures,
                                          .piece = MomentPiece,
                                          .numbers = MomentPieceNumbers,
                                          .value = MomentCubicValue};

}  // namespace

void RunSplineSlopesD1(RunContext& run) {
    RunSpline(run, method_names::kSplineSlopesD1, kSlopesEndSlopes);
}
void RunSplineSlopesD2(RunContext& run) {
    RunSpline(run, method_names::kSplineSlopesD2, kSlopesEndCurvatures);
}
void RunSplineMomentsD1(RunContext& run) {
    RunSpline(run, method_names::kSplineMomentsD1, kMomentsEndSlopes);
}
void RunSplineMomentsD2(RunContext& run) {
    RunSpline(run, method_names::kSplineMomentsD2, kMomentsEndCurvatures);
}

}  // namespace korvane
