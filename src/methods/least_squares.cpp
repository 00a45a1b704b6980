// The least-squares polynomial fit: the normal equations of a polynomial of the user's degree in
// the monomial basis, written out, and the fitted curve.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/polynomial_fit.h"
#include "methods/printed_values.h"
#include "methods/protocol.h"
#include "methods/registry.h"
#include "methods/step.h"
#include "table/function_table.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

constexpr std::string_view kCurveStart = " y=";
constexpr std::string_view kPowerOfX = "*x^";

// The highest degree fitted: at 1000 the normal-equation text already runs to some 20 megabytes
// and the factorisation to about a second, and both grow with the square and cube of the degree.
// Higher degrees, and negative ones, are refused before anything is computed.
constexpr int kMaxDegree = 1000;

std::string DegreeOutOfRange() {
    return Concat({texts::kFitDegreeRangeLead, std::to_string(kMaxDegree), texts::kFitDegreeRangeTail});
}

constexpr std::string_view kEntryGap = "   ";

// Steps 1 to 3: the table read, its shape checked, the echo written. Nothing when it was refused.
std::optional<FunctionTable> ReadPoints(RunContext& run) {
    // Repeated x values are points like any other here; only the degree needs enough distinct ones.
    return OpenMethodRun(run, {.distinctNodes = false, .opening = [](const FunctionTable& table) {
                                   return Concat({table.echo, kCrLf});
                               }});
}

// Steps 4 and 5: the degree asked for and checked against the points. Nothing when the run ends here.
std::optional<int> AskDegree(RunContext& run, const std::vector<double>& x) {
    const int count = static_cast<int>(x.size());
    const std::string answer = run.InputBox(texts::kFitDegreePrompt, texts::kFitDegreeTitle, "2");
    if (answer.empty()) return std::nullopt;
    const double degree = std::nearbyint(AnswerNumber(answer));
    if (!(degree >= 0)) {
        run.MessageBox(DegreeOutOfRange(), kApplicationTitle, MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    if (degree > count - 2) {
        if (run.MessageBox(texts::kFitDegreeTooHighQuestion, texts::kFitDegreeTooHighTitle,
                           MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes) {
            run.FocusInput();
        }
        return std::nullopt;
    }
    if (degree > kMaxDegree) {
        run.MessageBox(DegreeOutOfRange(), kApplicationTitle, MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    const int m = static_cast<int>(degree);
    // Fewer distinct x values than coefficients leave the curve undetermined (a singular system).
    if (CountDistinct(x) < static_cast<std::size_t>(m) + 1) {
        run.MessageBox(texts::kTooFewDistinctPoints, kApplicationTitle, MessageButtons::Ok,
                       MessageIcon::None);
        run.TableRefused();
        return std::nullopt;
    }
    return m;
}

// Steps 6 to 9: the power sums S(0..2m) and the right-hand side b(0..m), and the text of the normal
// equations built from them.
std::string NormalEquationsText(const std::vector<double>& x, const std::vector<double>& y, int m) {
    // One guard for all sums: each addition stores its value before a failure is noticed, so the
    // numbers are those of one guard per addition.
    NormalEquationSums sums;
    Step([&] { sums = PowerSums(x, y, m); });
    const std::vector<double>& S = sums.S;
    const std::vector<double>& b = sums.b;

    // Each power sum stands on up to m + 1 rows of the Hankel matrix: written once, copied.
    std::vector<std::string> entries(S.size());
    std::size_t rowBytes = 0;
    Step([&] {
        for (std::size_t k = 0; k < S.size(); ++k) {
            entries[k] = Concat({kEntryGap, FormatNumber(S[k])});
            rowBytes = std::max(rowBytes, entries[k].size());
        }
    });
    const auto order = static_cast<std::size_t>(m) + 1;
    std::string work;
    Step([&] {
        work.reserve(order * (order + 1) * rowBytes + 4 * order + 128);
        work.append(texts::kNormalEquationsHeading).append(kCrLf);
    });
    for (std::size_t r = 0; r < order; ++r) {
        Step([&] {
            for (std::size_t c = 0; c < order; ++c) {
                work += entries.at(r + c);
            }
            work += kCrLf;
        });
    }
    Step([&] { Append(work, {texts::kRightSideHeading, kCrLf}); });
    for (std::size_t r = 0; r < order; ++r) {
        Step([&] { Append(work, {kEntryGap, FormatNumber(b.at(r)), kCrLf}); });
    }
    return work;
}

// Steps 11 and 12: the curve text F, its signs cleaned.
std::string CurveText(const std::vector<double>& a) {
    std::string F;
    Step([&] { F = " " + FormatNumber(a.at(0)); });
    for (std::size_t k = 1; k < a.size(); ++k) {
        Step([&] { Append(F, {"+", FormatNumber(a.at(k)), kPowerOfX, std::to_string(k)}); });
    }
    Step([&] { F = CleanSignsDoubledFirst(F); });
    return F;
}

// The printed curve and the fit behind it, kept as the run's result.
void KeepResult(RunContext& run, const FunctionTable& table, const std::string& curve, int m,
                const std::vector<double>& coefficients, const PrintedValues& printed) {
    const auto [lo, hi] = std::minmax_element(table.x.begin(), table.x.end());
    RunResult result;
    result.method = FindMethod("CMinRideCurve")->cliName;
    result.x = table.x;
    result.y = table.y;
    result.shape = ResultShape::Single;
    result.pieces.push_back(ResultPiece{curve, *lo, *hi, m});
    result.fit = LeastSquaresFit{table.x, table.y, m, coefficients};
    result.printed = printed;
    run.Result() = std::move(result);
}

// The points the accuracy check evaluates the printed curve at: all of them up to this many, beyond
// that this many spread evenly over the table, its ends included.
constexpr std::size_t kCheckedPoints = 24;

// The entries of a row of the table at the checked points.
std::vector<double> AtCheckedPoints(const std::vector<double>& row) {
    if (row.size() <= kCheckedPoints) return row;
    std::vector<double> entries(kCheckedPoints);
    for (std::size_t j = 0; j < kCheckedPoints; ++j) {
        entries[j] = row[j * (row.size() - 1) / (kCheckedPoints - 1)];
    }
    return entries;
}

// The printed curve's values at the points: from its printed coefficients (bit for bit the
// evaluator's), or from its text where a coefficient or point is not finite, as the plot evaluates it
// (a value the evaluator cannot read counts as infinite). `program` keeps the text's program once read.
std::vector<double> PrintedCurveValues(const PowerForm& printed, const std::string& canonical,
                                       std::span<const double> at,
                                       std::shared_ptr<const CompiledFormula>& program) {
    FpFlagsGuard keepFlags;
    std::vector<double> values(at.size());
    bool fromNumbers = printed.Readable();
    for (std::size_t i = 0; i < at.size() && fromNumbers; i += kPrintedLanes) {
        const std::size_t count = std::min(kPrintedLanes, at.size() - i);
        std::array<double, kPrintedLanes> readAt{};
        std::transform(at.begin() + static_cast<std::ptrdiff_t>(i),
                       at.begin() + static_cast<std::ptrdiff_t>(i + count), readAt.begin(),
                       PrintedValueUnguarded);
        fromNumbers = AllFinite(std::span(readAt).first(count));
        if (fromNumbers) printed.Values(std::span(readAt).first(count), std::span(values).subspan(i, count));
    }
    if (fromNumbers) return values;
    if (!program) program = std::make_shared<const CompiledFormula>(canonical);
    std::vector<Evaluation> evaluations(at.size());
    program->EvaluateMany(at, evaluations);
    for (std::size_t i = 0; i < at.size(); ++i) {
        values[i] = evaluations[i].Faulty() ? std::numeric_limits<double>::infinity() : evaluations[i].value;
    }
    return values;
}

// The accuracy check: the printed curve, evaluated as the plot evaluates it at the checked points,
// against the exact solution p there. The printed curve's residual sum of squares exceeds the exact
// one's by the sum of (F - p)^2 (the exact residual is orthogonal to every polynomial of the degree),
// taken directly so that the evaluation's rounding does not enter through its product with the
// residuals. A warning when that exceeds a relative 1e-6 of the exact sum plus, per point, the
// square of 1e-9 of the largest |y|; the message gives the largest |y - F(x)| found.
void CheckPrintedCurve(RunContext& run, std::span<const double> printed, std::span<const double> values,
                       std::span<const double> exact) {
    if (!std::all_of(exact.begin(), exact.end(), [](double v) { return std::isfinite(v); })) return;
    double scale = 0.0, excess = 0.0, exactSum = 0.0, largest = 0.0;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const double value = printed[i];
        const double deviation = std::fabs(values[i] - value);
        scale = std::max(scale, std::fabs(values[i]));
        excess += (value - exact[i]) * (value - exact[i]);
        exactSum += (values[i] - exact[i]) * (values[i] - exact[i]);
        if (!(deviation <= largest)) largest = deviation;
    }
    const double tolerance = 1e-9 * scale;
    if (excess <= 1e-6 * exactSum + static_cast<double>(printed.size()) * tolerance * tolerance) return;
    WarnInaccurateResult(run, largest);
}

// Below this many power-sum terms (points times powers) the normal equations are built on the run's
// own thread: a thread of their own would cost more than it saves.
constexpr double kEquationsWorkAlongside = 1e5;

// Steps 6 to 10: the normal equations written, then the fit. The coefficients come from the points
// themselves: the normal equations are what the user learns from, but in powers of x they are far
// too ill-conditioned to be solved. The text and the fit read the same points and nothing of each
// other, so with work enough the text is built on a thread of its own while the fit is solved (each
// statement's flags are those of the thread it runs on); it is written before anything else happens.
PolynomialFit EquationsAndFit(RunContext& run, const std::vector<double>& x, const std::vector<double>& y,
                              int m, const std::vector<double>& at) {
    std::future<std::string> equations;
    if (static_cast<double>(x.size()) * (2.0 * m + 1) >= kEquationsWorkAlongside) {
        try {
            equations = std::async(std::launch::async, NormalEquationsText, std::cref(x), std::cref(y), m);
        } catch (const std::system_error&) {  // no thread to be had: the text is built here
        }
    }
    if (!equations.valid()) run.AppendResultText(NormalEquationsText(x, y, m));
    PolynomialFit fit{std::vector<double>(static_cast<std::size_t>(m) + 1, 0.0), {}};
    try {
        Step([&] { fit = FitPolynomialWithValues(x, y, m, at); });
    } catch (...) {
        if (equations.valid()) run.AppendResultText(equations.get());
        throw;
    }
    if (equations.valid()) run.AppendResultText(equations.get());
    return fit;
}

}  // namespace

void RunLeastSquares(RunContext& run) {
    const std::optional<FunctionTable> table = ReadPoints(run);
    if (!table) return;
    const std::vector<double>& x = table->x;
    const std::vector<double>& y = table->y;
    const std::optional<int> degree = AskDegree(run, x);
    if (!degree) return;
    const int m = *degree;

    const std::vector<double> at = AtCheckedPoints(x);
    const PolynomialFit fit = EquationsAndFit(run, x, y, m, at);

    std::string F = CurveText(fit.coefficients);
    const PowerForm form(fit.coefficients);
    const PrintedValues printed = PrintedValuesOf(form);
    StepThen(
        [&] {
            return Concat({texts::kFittedCurveHeading, kCrLf, kCurveStart, F});
        },
        [&](const std::string& text) {
            run.AppendResultText(text);
            KeepResult(run, *table, F, m, fit.coefficients, printed);
        });

    Step([&] { NormaliseFormula(F); });
    // The curve's text is read only when something needs it: the check takes the printed
    // coefficients, and the kept result and the plot share the program once read.
    std::shared_ptr<const CompiledFormula> program;
    // The check never stops the run: whatever fails in it only leaves the warning out.
    if (fit.exactValues.size() == at.size()) {
        Step([&] {
            CheckPrintedCurve(run, PrintedCurveValues(form, F, at, program), AtCheckedPoints(y),
                              fit.exactValues);
        });
    }
    const auto curveProgram = [&]() -> std::shared_ptr<const CompiledFormula> {
        Step([&] {
            if (!program) program = std::make_shared<const CompiledFormula>(F);
        });
        if (program && run.Result() && !run.Result()->pieces.empty()) {
            run.Result()->pieces.front().compiled = program;
        }
        return program;
    };
    AskPlot(run, F, x.front(), x.back(), curveProgram);
}

}  // namespace korvane
