// The interpolating polynomials: linear, parabolic, Lagrange, Newton divided differences, Newton's
// forward and backward formulas, Hermite.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/protocol.h"
#include "methods/step.h"
#include "table/function_table.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

// The worked solutions of these methods grow with the square of the node count (every term lists
// every other node); beyond this many nodes the text would run to hundreds of megabytes.
constexpr std::size_t kMaxNodesOfSquareMethods = 1000;

// Refuses a table too large for a method whose text grows with the square of the node count.
bool RefusedAsTooLarge(RunContext& run, const FunctionTable& table) {
    if (table.x.size() <= kMaxNodesOfSquareMethods) return false;
    RefuseTable(run, texts::kTooManyNodes);
    return true;
}

// "(x-" + node + ")" for every node, the factor texts of the product forms.
std::vector<std::string> FactorTexts(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<std::string> factors(n);
    for (std::size_t j = 0; j < n; ++j) {
        factors[j] = Concat({"(x-", FormatNumber(x[j]), ")"});
    }
    return factors;
}

// Appends the factors of every node except `skip`, joined by "*".
void AppendFactorsExcept(std::string& text, const std::vector<std::string>& factors, std::size_t skip) {
    bool first = true;
    for (std::size_t j = 0; j < factors.size(); ++j) {
        if (j == skip) continue;
        if (!first) text += '*';
        text += factors[j];
        first = false;
    }
}

// Reads the number before position `end` of w into value; a missing separator fails the statement.
void ReadBefore(const std::string& w, std::size_t end, double& value) {
    if (end == std::string::npos) return;
    value = ReadNumber(w.substr(0, end));
}

// Drops w up to and including position `at`; without that separator w stays as it is.
void DropThrough(std::string& w, std::size_t at) {
    if (at != std::string::npos) w.erase(0, at + 1);
}

std::size_t FirstOf(std::size_t a, std::size_t b) {
    return std::min(a, b);
}

// The header line of the difference tables: X(i), Y(i), then "j 阶差商" / "j 阶差分" labels.
std::string DifferenceHeader(std::size_t n, std::string_view label) {
    std::string header = PadLeft("X(i)", 24) + PadLeft("Y(i)", 24);
    for (std::size_t j = 1; j <= n; ++j) {
        header += PadLeft(std::to_string(j) + std::string(label), 21);
    }
    return header;
}

// The heading of the resulting polynomial: CR LF, "得出 ", its degree, the method's degree text, CR LF,
// and the start of the formula line (" L(x)=").
std::string DegreeHeading(std::size_t degree, std::string_view degreeText, std::string_view formulaStart) {
    std::string heading(kCrLf);
    heading += texts::kResultLead;
    heading += std::to_string(degree);
    heading += degreeText;
    heading += kCrLf;
    heading += formulaStart;
    return heading;
}

// A difference table: row i holds the node, its value and the differences of orders 1..i that end at
// node i (plain differences, or divided by the span of their nodes).
struct DifferenceTable {
    std::vector<std::vector<double>> rows;
    bool lost = false;  // a cell that cannot stand for its value (CoefficientLost)

    // The differences that start at the first node, and those that end at the last node.
    double Diagonal(std::size_t order) const { return rows[order][order + 1]; }
    double LastRow(std::size_t order) const { return rows.back()[order + 1]; }
};

// Fills the difference table and notes a cell (or value) that cannot stand for its value.
DifferenceTable ComputeDifferenceTable(const FunctionTable& table, bool divided) {
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    const std::size_t n = x.size() - 1;
    DifferenceTable result;
    result.rows.resize(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        std::vector<double>& current = result.rows[i];
        current.assign(i + 2, 0.0);
        current[0] = x[i];
        current[1] = y[i];
        if (!std::isfinite(y[i])) result.lost = true;
        for (std::size_t j = 2; j <= i + 1; ++j) {
            const std::vector<double>& previous = result.rows[i - 1];
            double numerator = 0.0;
            Step([&] { numerator = current[j - 1] - previous[j - 1]; });
            if (divided) {
                Step([&] { current[j] = numerator / (x[i] - x[i - j + 1]); });
            } else {
                current[j] = numerator;
            }
            if (divided ? CoefficientLost(numerator, current[j]) : !std::isfinite(current[j])) {
                result.lost = true;
            }
        }
    }
    return result;
}

// Opens the output with the echo and the table heading, then writes the header line and the rows.
void WriteDifferenceTable(RunContext& run, const FunctionTable& table, const DifferenceTable& differences,
                          std::string_view heading, std::string_view label) {
    const std::size_t n = table.x.size() - 1;

    std::string text = table.echo;
    text += kCrLf;
    text += heading;
    run.SetResultText(std::move(text));

    std::string header(kCrLf);
    header += DifferenceHeader(n, label);
    header += kCrLf;
    run.AppendResultText(header);

    for (const std::vector<double>& cells : differences.rows) {
        std::string row;
        for (double cell : cells) {
            row += FormatTableEntry(cell);
        }
        row += kCrLf;
        run.AppendResultText(row);
    }
}

}  // namespace

// cLinerInsert: the line through the first two points of the first two non-empty lines.
void RunLinear(RunContext& run) {
    std::string w = TrimLeadingBlanks(run.InputText()) + "#";
    for (char& c : w) {
        if (c == '\r' || c == '\n') c = '#';
    }
    FoldRuns(w, ' ');
    for (char& c : w) {
        if (c == ' ') c = ',';
    }
    ReplaceEvery(w, "#,", "#");
    ReplaceEvery(w, ",#", "#");
    ReplaceEvery(w, "###", "#");
    ReplaceEvery(w, "##", "#");
    ReplaceEvery(w, "##", "#");
    RemoveLeading(w, "#,");

    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    ReadBefore(w, w.find(','), x0);
    DropThrough(w, w.find(','));
    {
        const std::size_t hash = w.find('#');
        const std::size_t comma = w.find(',');
        if (hash != std::string::npos) ReadBefore(w, comma < hash ? comma : hash, x1);
    }
    DropThrough(w, w.find('#'));
    RemoveLeading(w, "#,");
    ReadBefore(w, w.find(','), y0);
    DropThrough(w, w.find(','));
    ReadBefore(w, FirstOf(w.find('#'), w.find(',')), y1);

    if (x0 == x1) {
        RefuseTable(run, texts::kDuplicateNodes);
        return;
    }

    std::string text = Concat({"  ", FormatNumber(x0), "    ", FormatNumber(x1)});
    text += kCrLf;
    text += Concat({"  ", FormatNumber(y0), "    ", FormatNumber(y1)});
    text += kCrLf;
    text += kCrLf;
    text += texts::kLinearTableNote;
    text += kCrLf;
    text += kCrLf;
    text += texts::kLinearHeading;
    text += kCrLf;
    text += "     L(x)=";
    run.SetResultText(std::move(text));

    // The working text stands in for the formula when the formula cannot be built.
    std::string f = w;
    StepThen(
        [&] {
            return FormatNumber(Checked(y0 / (x0 - x1))) + "*(x-" + FormatNumber(x1) + ")+" +
                   FormatNumber(Checked(y1 / (x1 - x0))) + "*(x-" + FormatNumber(x0) + ")";
        },
        [&](std::string built) { f = std::move(built); });
    f = CleanSigns(f);
    run.AppendResultText(f);
    run.AppendResultText("\r\n\r\n");

    if (const auto point = AskEvaluate(run, f)) {
        std::string lines(texts::kLinearValueLead);
        lines += FormatNumber(point->x);
        lines += texts::kLinearValueTail;
        lines += kCrLf;
        lines += "    ";
        lines += FormatNumber(point->value);
        run.AppendResultText(lines);
    }
    AskPlot(run, f, x0, x1);
}

// cParabolaInsert: the quadratic through the first three nodes, in Lagrange form.
void RunParabola(RunContext& run) {
    const FunctionTable table = ReadFunctionTable(TrimLeadingBlanks(run.InputText()));
    if (!TableShapeAccepted(table, 3)) {
        RefuseTable(run, table, texts::kTableMismatch);
        return;
    }
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    // Only the first three nodes enter the formula.
    if (HasDuplicateNodes({x[0], x[1], x[2]})) {
        RefuseTable(run, texts::kDuplicateNodes);
        return;
    }
    if (CoefficientLost(y[0], y[0] / ((x[0] - x[1]) * (x[0] - x[2]))) ||
        CoefficientLost(y[1], y[1] / ((x[1] - x[0]) * (x[1] - x[2]))) ||
        CoefficientLost(y[2], y[2] / ((x[2] - x[0]) * (x[2] - x[1])))) {
        RefuseTable(run, texts::kPieceCoefficientsOutOfRange);
        return;
    }

    std::string text;
    for (int row = 0; row < 2; ++row) {
        const std::vector<double>& v = row == 0 ? x : y;
        text += Concat({"  ", FormatNumber(v[0]), "   ", FormatNumber(v[1]), "   ", FormatNumber(v[2])});
        text += kCrLf;
    }
    text += kCrLf;
    text += texts::kParabolaTableNote;
    text += kCrLf;
    text += kCrLf;
    text += texts::kParabolaHeading;
    text += kCrLf;
    text += " L(x)=";
    run.SetResultText(std::move(text));

    std::string f;
    StepThen(
        [&] {
            const std::string a = FormatNumber(x[0]), b = FormatNumber(x[1]), c = FormatNumber(x[2]);
            return FormatNumber(Checked(y[0] / ((x[0] - x[1]) * (x[0] - x[2])))) + "*(x-" + b + ")*(x-" + c +
                   ")+" + FormatNumber(Checked(y[1] / ((x[1] - x[0]) * (x[1] - x[2])))) + "*(x-" + a +
                   ")*(x-" + c + ")+" + FormatNumber(Checked(y[2] / ((x[2] - x[0]) * (x[2] - x[1])))) +
                   "*(x-" + a + ")*(x-" + b + ")";
        },
        [&](std::string built) { f = std::move(built); });
    f = CleanSignsDoubledFirst(f);
    run.AppendResultText(f);
    run.AppendResultText(kCrLf);

    if (const auto point = AskEvaluate(run, f)) {
        run.AppendResultText(StandardValueLines("  x=", " L(", *point, false));
    }
    AskPlot(run, f, x[0], x[2]);
}

// cLagrangeInsert: the Lagrange form through all nodes, one term per node.
void RunLagrange(RunContext& run) {
    const FunctionTable table = ReadFunctionTable(run.InputText());
    if (!TableShapeAccepted(table, 3)) {
        RefuseTable(run, table, texts::kTableMismatch);
        return;
    }
    if (RefusedAsTooLarge(run, table)) return;
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    if (HasDuplicateNodes(x)) {
        RefuseTable(run, texts::kDuplicateNodes);
        return;
    }
    const std::size_t n = x.size() - 1;

    std::vector<double> w(n + 1, 1.0);
    for (std::size_t i = 0; i <= n; ++i) {
        double product = 1.0;
        for (std::size_t j = 0; j <= n; ++j) {
            if (j != i) Step([&] { product = (x[i] - x[j]) * product; });
        }
        w[i] = product;
    }
    // With many nodes the products overflow (or underflow) and terms would silently vanish.
    for (std::size_t i = 0; i <= n; ++i) {
        if (CoefficientLost(y[i], y[i] / w[i])) {
            RefuseTable(run, texts::kCoefficientsOutOfRange);
            return;
        }
    }
    run.SetResultText(table.echo);

    const std::vector<std::string> factors = FactorTexts(x);
    std::string f;
    for (std::size_t i = 0; i <= n; ++i) {
        StepThen([&] { return FormatNumber(Checked(y[i] / w[i])); },
                 [&](const std::string& coefficient) {
                     f += coefficient;
                     f += '*';
                     AppendFactorsExcept(f, factors, i);
                     f += '+';
                 });
    }
    if (!f.empty()) f.pop_back();
    f = CleanSignsDoubledFirst(f);

    run.AppendResultText(DegreeHeading(n, texts::kLagrangeDegreeText, " L(x)="));
    run.AppendResultText(f);
    run.AppendResultText(kCrLf);

    if (const auto point = AskEvaluate(run, f)) {
        run.AppendResultText(StandardValueLines("  x=", " N(", *point, true));
    }
    AskPlot(run, f, x[0], x[n]);
}

// cNewtonInsert: the divided-difference table and the Newton form through all nodes.
void RunNewton(RunContext& run) {
    const FunctionTable table = ReadFunctionTable(TrimBlanks(run.InputText()));
    if (!TableShapeAccepted(table, 3)) {
        RefuseTable(run, table, texts::kTableMismatch);
        return;
    }
    if (RefusedAsTooLarge(run, table)) return;
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    const std::size_t n = x.size() - 1;
    if (HasDuplicateNodes(x)) {
        RefuseTable(run, texts::kDuplicateNodes);
        return;
    }
    const DifferenceTable differences = ComputeDifferenceTable(table, true);
    if (differences.lost) {
        RefuseTable(run, texts::kCoefficientsOutOfRange);
        return;
    }
    WriteDifferenceTable(run, table, differences, texts::kNewtonTableHeading, texts::kDividedDifferenceLabel);

    run.AppendResultText(DegreeHeading(n, texts::kNewtonDegreeText, " N(x)="));

    std::string f = FormatNumber(y[0]);
    std::string product;
    for (std::size_t i = 1; i <= n; ++i) {
        product += Concat({"*(x-", FormatNumber(x[i - 1]), ")"});
        f += "+";
        f += FormatNumber(differences.Diagonal(i));
        f += product;
    }
    f = CleanSignsDoubledFirst(f);
    run.AppendResultText(f);
    run.AppendResultText(kCrLf);

    if (const auto point = AskEvaluate(run, f)) {
        run.AppendResultText(StandardValueLines("  x=", " N(", *point, true));
    }
    AskPlot(run, f, x[0], x[n]);
}

namespace {

// Newton's forward (anchored at the first node) or backward (at the last node) formula.
void RunNewtonEquidistant(RunContext& run, bool forward) {
    const FunctionTable table = ReadFunctionTable(TrimBlanks(run.InputText()));
    if (!TableShapeAccepted(table, 3)) {
        RefuseTable(run, table, texts::kTableMismatch);
        return;
    }
    if (RefusedAsTooLarge(run, table)) return;
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    const std::size_t n = x.size() - 1;
    if (HasDuplicateNodes(x)) {
        RefuseTable(run, texts::kDuplicateNodes);
        return;
    }
    if (!NodesEquidistant(x)) {
        RefuseTable(run, texts::kNotEquidistant);
        return;
    }

    double h = 0.0;
    Step([&] { h = x[1] - x[0]; });
    DifferenceTable differences = ComputeDifferenceTable(table, false);
    // The coefficients divide by h^i * i!, which overflows (or underflows) for long tables.
    for (std::size_t i = 1; i <= n && !differences.lost; ++i) {
        const double difference = forward ? differences.Diagonal(i) : differences.LastRow(i);
        const int order = static_cast<int>(i);
        if (CoefficientLost(difference, difference / (std::pow(h, order) * Factorial(order)))) {
            differences.lost = true;
        }
    }
    if (differences.lost) {
        RefuseTable(run, texts::kCoefficientsOutOfRange);
        return;
    }
    WriteDifferenceTable(run, table, differences, texts::kDifferenceTableHeading, texts::kDifferenceLabel);

    run.AppendResultText(
        DegreeHeading(n, forward ? texts::kForwardDegreeText : texts::kBackwardDegreeText, " N(x)="));

    std::string f = FormatNumber(forward ? y[0] : y[n]);
    std::string product;
    for (std::size_t i = 1; i <= n; ++i) {
        product += Concat({"*(x-", FormatNumber(forward ? x[i - 1] : x[n - i + 1]), ")"});
        const double difference = forward ? differences.Diagonal(i) : differences.LastRow(i);
        const int order = static_cast<int>(i);
        StepThen([&] { return FormatNumber(Checked(difference / (std::pow(h, order) * Factorial(order)))); },
                 [&](const std::string& coefficient) {
                     f += '+';
                     f += coefficient;
                     f += product;
                 });
    }
    f = CleanSignsDoubledFirst(f);
    run.AppendResultText(f);
    run.AppendResultText(kCrLf);

    EvaluationPrompt prompt;
    prompt.firstLine = forward ? texts::kForwardPromptFirstLine : texts::kBackwardPromptFirstLine;
    prompt.title = forward ? texts::kForwardTitle : texts::kBackwardTitle;
    prompt.defaultAnswer = forward ? "0" : "1";
    if (const auto point = AskEvaluate(run, f, prompt)) {
        run.AppendResultText(StandardValueLines("  x=", " N(", *point, true));
    }
    AskPlot(run, f, x[0], x[n]);
}

}  // namespace

// cINPreNewton
void RunNewtonForward(RunContext& run) {
    RunNewtonEquidistant(run, true);
}

// cINPostNewton
void RunNewtonBackward(RunContext& run) {
    RunNewtonEquidistant(run, false);
}

// cHermite: values and first derivatives matched at every node, built from squared Lagrange bases.
void RunHermite(RunContext& run) {
    const FunctionTable table = ReadHermiteTable(run.InputText());
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    const std::vector<double>& d = table.dy;
    if (!TableShapeAccepted(table, 3, TableRows::WithDerivatives)) {
        RefuseTable(run, table, texts::kHermiteTableMismatch);
        return;
    }
    if (RefusedAsTooLarge(run, table)) return;
    const std::size_t n = x.size() - 1;
    if (HasDuplicateNodes(x)) {
        RefuseTable(run, texts::kDuplicateNodes);
        return;
    }

    // The denominators A(i) and the slope sums S(i), each written as one number.
    std::vector<double> denominators(n + 1, 1.0), slopeSums(n + 1, 0.0);
    bool lost = false;
    for (std::size_t i = 0; i <= n; ++i) {
        double a = 1.0, s = 0.0;
        for (std::size_t j = 0; j <= n; ++j) {
            if (j == i) continue;
            Step([&] { a = (x[i] - x[j]) * a; });
            Step([&] { s = s + 1.0 / (x[i] - x[j]); });
        }
        denominators[i] = a;
        slopeSums[i] = s;
        lost = lost || CoefficientLost(1.0, a) || !std::isfinite(s) || !std::isfinite(y[i]) ||
               !std::isfinite(d[i]);
    }
    if (lost) {
        RefuseTable(run, texts::kCoefficientsOutOfRange);
        return;
    }
    run.SetResultText(table.echo);

    const std::vector<std::string> factors = FactorTexts(x);
    std::vector<std::string> basis(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        AppendFactorsExcept(basis[i], factors, i);
        basis[i] += Concat({"/(", FormatNumber(denominators[i]), ")"});
    }

    std::string v, w;
    for (std::size_t i = 0; i <= n; ++i) {
        const double s = slopeSums[i];
        const std::string node = FormatNumber(x[i]);
        v += Concat({FormatNumber(y[i]), "*(1-2*(x-", node, ")*(", FormatNumber(s), "))*("});
        v += basis[i];
        v += ")^2+";
        w += Concat({"+", FormatNumber(d[i]), "*(x-", node, ")*("});
        w += basis[i];
        w += ")^2";
    }
    v.pop_back();
    std::string f = std::move(v);
    f += w;
    f = CleanSignsDoubledFirst(f);

    run.AppendResultText(DegreeHeading(2 * n + 1, texts::kHermiteDegreeText, " H(x)="));
    run.AppendResultText(f);
    std::string closing = "    ";
    closing += kCrLf;
    closing += kCrLf;
    closing += texts::kHermiteNote;
    closing += kCrLf;
    run.AppendResultText(closing);

    EvaluationPrompt prompt;
    prompt.trimAnswer = false;
    if (const auto point = AskEvaluate(run, f, prompt)) {
        run.AppendResultText(StandardValueLines("  x=", " H(", *point, true));
    }
    AskPlot(run, f, x[0], x[n]);
}

}  // namespace korvane
