// The least-squares polynomial fit: the normal equations of a polynomial of the user's degree in
// the monomial basis, written out, and the fitted curve.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/polynomial_fit.h"
#include "methods/protocol.h"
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
    return std::string(texts::kFitDegreeRangeLead) + std::to_string(kMaxDegree) +
           std::string(texts::kFitDegreeRangeTail);
}

constexpr std::string_view kEntryGap = "   ";

}  // namespace

void RunLeastSquares(RunContext& run) {
    FunctionTable table;
    Step([&] { table = ReadFunctionTable(TrimBlanks(run.InputText())); });

    if (!TableShapeAccepted(table, 3)) {
        RefuseTable(run, table, texts::kTableMismatch);
        return;
    }
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    const int n = static_cast<int>(x.size()) - 1;
    const int count = n + 1;

    StepThen([&] { return table.echo + std::string(kCrLf); },
             [&](std::string text) { run.SetResultText(std::move(text)); });

    const std::string answer = run.InputBox(texts::kFitDegreePrompt, texts::kFitDegreeTitle, "2");
    if (answer.empty()) return;
    const double degree = std::nearbyint(AnswerNumber(answer));
    if (!(degree >= 0)) {
        run.MessageBox(DegreeOutOfRange(), kApplicationTitle, MessageButtons::Ok, MessageIcon::None);
        return;
    }
    if (degree > count - 2) {
        if (run.MessageBox(texts::kFitDegreeTooHighQuestion, texts::kFitDegreeTooHighTitle,
                           MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes) {
            run.FocusInput();
        }
        return;
    }
    if (degree > kMaxDegree) {
        run.MessageBox(DegreeOutOfRange(), kApplicationTitle, MessageButtons::Ok, MessageIcon::None);
        return;
    }
    const int m = static_cast<int>(degree);
    const auto order = static_cast<std::size_t>(m) + 1;
    // Fewer distinct x values than coefficients leave the curve undetermined (a singular system).
    if (CountDistinct(x) < order) {
        run.MessageBox(texts::kTooFewDistinctPoints, kApplicationTitle, MessageButtons::Ok,
                       MessageIcon::None);
        run.TableRefused();
        return;
    }

    // Each addition stores its value before a failure is noticed, so one guard per sum leaves the
    // same numbers as one per addition (and spares the flag handling for every point).
    std::vector<double> S(2 * order - 1, 0.0);
    Step([&] { S.at(0) = count; });
    for (int k = 1; k <= 2 * m; ++k) {
        Step([&] {
            for (int i = 0; i <= n; ++i) {
                S.at(k) = S.at(k) + std::pow(x.at(i), k);
            }
        });
    }

    std::vector<double> b(order, 0.0);
    for (int r = 0; r <= m; ++r) {
        Step([&] {
            for (int i = 0; i <= n; ++i) {
                b.at(r) = b.at(r) + std::pow(x.at(i), r) * y.at(i);
            }
        });
    }

    std::string work;
    Step([&] { work = std::string(texts::kNormalEquationsHeading) + std::string(kCrLf); });
    for (int r = 0; r <= m; ++r) {
        for (int c = 0; c <= m; ++c) {
            Step([&] { work += std::string(kEntryGap) + FormatNumber(S.at(r + c)); });
        }
        Step([&] { work += kCrLf; });
    }
    Step([&] { work += std::string(texts::kRightSideHeading) + std::string(kCrLf); });
    for (int r = 0; r <= m; ++r) {
        Step([&] { work += std::string(kEntryGap) + FormatNumber(b.at(r)) + std::string(kCrLf); });
    }
    run.AppendResultText(work);

    // The coefficients come from the points themselves: the normal equations above are what the
    // user learns from, but in powers of x they are far too ill-conditioned to be solved.
    std::vector<double> X(order, 0.0);
    Step([&] { X = FitPolynomial(x, y, m); });

    std::string F;
    Step([&] { F = " " + FormatNumber(X.at(0)); });
    for (int k = 1; k <= m; ++k) {
        Step([&] { F += "+" + FormatNumber(X.at(k)) + std::string(kPowerOfX) + std::to_string(k); });
    }
    Step([&] { F = CleanSignsDoubledFirst(F); });
    StepThen(
        [&] {
            return std::string(texts::kFittedCurveHeading) + std::string(kCrLf) + std::string(kCurveStart) +
                   F;
        },
        [&](const std::string& text) { run.AppendResultText(text); });

    Step([&] { NormaliseFormula(F); });
    AskPlot(run, F, x.front(), x.back());
}

}  // namespace korvane
