// The interpolating polynomials: linear, parabolic, Lagrange, Newton divided differences, Newton's
// forward and backward formulas, Hermite.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formula/evaluator.h"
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

// The worked solutions of these methods grow with the square of the node count (every term lists
// every other node); beyond this many nodes the text would run to hundreds of megabytes.
constexpr std::size_t kMaxNodesOfSquareMethods = 1000;

// "(x-", the node and ")" for every node, joined by "*": the factors of the product forms. The factors
// of every node but one are two slices of the joined text, so a term's product is two copies.
class JoinedFactors {
  public:
    explicit JoinedFactors(const std::vector<double>& x) {
        for (const double node : x) {
            m_starts.push_back(m_text.size());
            Append(m_text, {"(x-", FormatNumber(node), ")*"});
        }
        if (!m_text.empty()) m_text.pop_back();
        m_starts.push_back(m_text.size() + 1);
    }

    // The length of all factors joined: at least that of the factors of all but one.
    std::size_t Length() const { return m_text.size(); }

    // The length of the factors of every node except `skip`.
    std::size_t LengthExcept(std::size_t skip) const {
        const std::string_view head = Head(skip), tail = Tail(skip);
        return head.size() + tail.size() - (tail.empty() && !head.empty() ? 1 : 0);
    }

    // Appends the factors of every node except `skip`, joined by "*".
    void AppendExcept(std::string& text, std::size_t skip) const {
        const std::string_view head = Head(skip), tail = Tail(skip);
        // Without a tail the head's closing "*" is dropped.
        text.append(tail.empty() && !head.empty() ? head.substr(0, head.size() - 1) : head);
        text.append(tail);
    }

  private:
    // The factors before node `skip`, each with its "*"; the factors after it.
    std::string_view Head(std::size_t skip) const {
        return std::string_view(m_text).substr(0, m_starts[skip]);
    }
    std::string_view Tail(std::size_t skip) const {
        const std::size_t from = m_starts[skip + 1];
        return from > m_text.size() ? std::string_view() : std::string_view(m_text).substr(from);
    }

    std::string m_text;
    std::vector<std::size_t> m_starts;  // where each factor starts; past the end, the text's length + 1
};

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
    std::string header = Concat({PadLeft("X(i)", 24), PadLeft("Y(i)", 24)});
    for (std::size_t j = 1; j <= n; ++j) {
        header += PadLeft(Concat({std::to_string(j), label}), 21);
    }
    return header;
}

// The heading of the resulting polynomial: CR LF, "得出 ", its degree, the method's degree text, CR LF,
// and the start of the formula line (" L(x)=").
std::string DegreeHeading(std::size_t degree, std::string_view degreeText, std::string_view formulaStart) {
    return Concat({kCrLf, texts::kResultLead, std::to_string(degree), degreeText, kCrLf, formulaStart});
}

// The result formula line: the formula and its line end (appended piece by piece: a long formula is
// not copied into a line of its own first).
void WriteFormulaLine(RunContext& run, std::string_view heading, const std::string& formula) {
    run.AppendResultText(heading);
    run.AppendResultText(formula);
    run.AppendResultText(kCrLf);
}

// Keeps the result of a single formula through the whole table, its values from its printed numbers
// where given.
PreparedFormula KeepFormula(RunContext& run, std::string_view method, const FunctionTable& table,
                            std::string& formula, int degree, PrintedValues printed = {}) {
    return KeepSingleFormula(run, method, table.x, table.y, formula, degree, {}, std::move(printed));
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
            // Plain numeric assignments (step.h): a failure would leave the same value.
            const double numerator = current[j - 1] - previous[j - 1];
            if (divided) {
                current[j] = numerator / (x[i] - x[i - j + 1]);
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

// The difference table under the opening: the header line and one line per row.
void WriteDifferenceTable(RunContext& run, const DifferenceTable& differences, std::string_view label) {
    const std::size_t n = differences.rows.size() - 1;
    run.AppendResultText(Concat({kCrLf, DifferenceHeader(n, label), kCrLf}));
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

namespace {

// The linear method's reading: the first two numbers of the first two non-empty lines, taken from the
// text folded into one line of "#"-separated rows of ","-separated entries. `working` keeps what is
// left of that text: it stands in for the formula when the formula cannot be built.
FunctionTable ReadLinearTable(std::string_view input, std::string& working) {
    std::string w = Concat({TrimLeadingBlanks(input), "#"});
    MarkRowsAndEntries(w);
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
    working = std::move(w);

    FunctionTable table;
    table.x = {x0, x1};
    table.y = {y0, y1};
    return table;
}

std::string LinearOpening(const FunctionTable& table) {
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    return Concat({"  ", FormatNumber(x[0]), "    ", FormatNumber(x[1]), kCrLf, "  ", FormatNumber(y[0]),
                   "    ", FormatNumber(y[1]), kCrLf, kCrLf, texts::kLinearTableNote, kCrLf, kCrLf,
                   texts::kLinearHeading, kCrLf, "     L(x)="});
}

}  // namespace

// cLinerInsert: the line through the first two points of the first two non-empty lines.
void RunLinear(RunContext& run) {
    std::string working;
    const std::optional<FunctionTable> table = OpenMethodRun(
        run, {.read = [&working](std::string_view input) { return ReadLinearTable(input, working); },
              .minimumNodes = 2,
              .opening = LinearOpening});
    if (!table) return;
    const double x0 = table->x[0], x1 = table->x[1], y0 = table->y[0], y1 = table->y[1];

    std::string f = working;
    StepThen(
        [&] {
            return Concat({FormatNumber(Checked(y0 / (x0 - x1))), "*(x-", FormatNumber(x1), ")+",
                           FormatNumber(Checked(y1 / (x1 - x0))), "*(x-", FormatNumber(x0), ")"});
        },
        [&](std::string built) { f = std::move(built); });
    f = CleanSigns(std::move(f));
    run.AppendResultText(Concat({f, kCrLf, kCrLf}));
    PreparedFormula prepared = KeepFormula(run, method_names::kLinear, *table, f, 1);

    if (const auto point = AskEvaluate(run, prepared)) {
        run.AppendResultText(Concat({texts::kLinearValueLead, FormatNumber(point->x), texts::kLinearValueTail,
                                     kCrLf, "    ", FormatNumber(point->value)}));
    }
    AskPlot(run, KeptFormula(run), x0, x1, prepared);
}

namespace {

// The coefficient of the parabola's term for node i (of the first three).
double ParabolaCoefficient(const std::vector<double>& x, const std::vector<double>& y, std::size_t i) {
    const std::size_t j = (i + 1) % 3, k = (i + 2) % 3;
    const std::size_t first = std::min(j, k), second = std::max(j, k);
    return y[i] / ((x[i] - x[first]) * (x[i] - x[second]));
}

// Only the first three nodes enter the parabola: they must differ and give writable coefficients.
std::string_view ParabolaRefusal(const FunctionTable& table) {
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    if (HasDuplicateNodes({x[0], x[1], x[2]})) return texts::kDuplicateNodes;
    for (std::size_t i = 0; i < 3; ++i) {
        if (CoefficientLost(y[i], ParabolaCoefficient(x, y, i))) return texts::kPieceCoefficientsOutOfRange;
    }
    return {};
}

std::string ParabolaOpening(const FunctionTable& table) {
    std::string text;
    for (const std::vector<double>* v : {&table.x, &table.y}) {
        Append(text, {"  ", FormatNumber((*v)[0]), "   ", FormatNumber((*v)[1]), "   ", FormatNumber((*v)[2]),
                      kCrLf});
    }
    Append(text, {kCrLf, texts::kParabolaTableNote, kCrLf, kCrLf, texts::kParabolaHeading, kCrLf, " L(x)="});
    return text;
}

}  // namespace

// cParabolaInsert: the quadratic through the first three nodes, in Lagrange form.
void RunParabola(RunContext& run) {
    const std::optional<FunctionTable> opened = OpenMethodRun(
        run, {.read = [](std::string_view input) { return ReadFunctionTable(TrimLeadingBlanks(input)); },
              .distinctNodes = false,
              .refusal = ParabolaRefusal,
              .opening = ParabolaOpening});
    if (!opened) return;
    FunctionTable table = *opened;
    table.x.resize(3);
    table.y.resize(3);
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;

    std::string f;
    StepThen(
        [&] {
            const std::string a = FormatNumber(x[0]), b = FormatNumber(x[1]), c = FormatNumber(x[2]);
            return Concat({FormatNumber(Checked(ParabolaCoefficient(x, y, 0))), "*(x-", b, ")*(x-", c, ")+",
                           FormatNumber(Checked(ParabolaCoefficient(x, y, 1))), "*(x-", a, ")*(x-", c, ")+",
                           FormatNumber(Checked(ParabolaCoefficient(x, y, 2))), "*(x-", a, ")*(x-", b, ")"});
        },
        [&](std::string built) { f = std::move(built); });
    f = CleanSignsDoubledFirst(std::move(f));
    WriteFormulaLine(run, {}, f);
    PreparedFormula prepared = KeepFormula(run, method_names::kParabola, table, f, 2);

    if (const auto point = AskEvaluate(run, prepared)) {
        run.AppendResultText(StandardValueLines("  x=", " L(", *point, false));
    }
    AskPlot(run, KeptFormula(run), x[0], x[2], prepared);
}

namespace {

// The Lagrange denominators w(i): the products of x(i) - x(j) over the other nodes.
std::vector<double> LagrangeDenominators(const std::vector<double>& x) {
    const std::size_t count = x.size();
    std::vector<double> w(count, 1.0);
    for (std::size_t i = 0; i < count; ++i) {
        double product = 1.0;
        for (std::size_t j = 0; j < count; ++j) {
            if (j != i) product = (x[i] - x[j]) * product;  // a plain numeric assignment (step.h)
        }
        w[i] = product;
    }
    return w;
}

// The Lagrange form: one term y(i)/w(i) times the factors of every other node, per node. `form`
// gets the terms written.
std::string LagrangeFormula(const FunctionTable& table, const std::vector<double>& w, ProductForm& form) {
    const std::vector<double>& y = table.y;
    const JoinedFactors factors(table.x);
    std::string f;
    f.reserve(y.size() * (factors.Length() + kNumberTextCapacity + 2));
    for (std::size_t i = 0; i < y.size(); ++i) {
        StepThen([&] { return Checked(y[i] / w[i]); },
                 [&](double coefficient) {
                     Append(f, {FormatNumber(coefficient), "*"});
                     factors.AppendExcept(f, i);
                     f += '+';
                     form.AddTerm(coefficient, i);
                 });
    }
    if (!f.empty()) f.pop_back();
    return CleanSignsDoubledFirst(std::move(f));
}

// Computes the denominators w; with many nodes their products overflow (or underflow) and terms would
// silently vanish: such a table is refused.
std::string_view LagrangeRefusal(const FunctionTable& table, std::vector<double>& w) {
    w = LagrangeDenominators(table.x);
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (CoefficientLost(table.y[i], table.y[i] / w[i])) return texts::kCoefficientsOutOfRange;
    }
    return {};
}

}  // namespace

// cLagrangeInsert: the Lagrange form through all nodes, one term per node.
void RunLagrange(RunContext& run) {
    std::vector<double> w;
    const std::optional<FunctionTable> table =
        OpenMethodRun(run, {.read = ReadFunctionTable,
                            .maximumNodes = kMaxNodesOfSquareMethods,
                            .refusal = [&w](const FunctionTable& t) { return LagrangeRefusal(t, w); }});
    if (!table) return;
    const std::size_t n = table->x.size() - 1;

    ProductForm form(ProductForm::Factors::AllBut, table->x);
    std::string f = LagrangeFormula(*table, w, form);
    WriteFormulaLine(run, DegreeHeading(n, texts::kLagrangeDegreeText, " L(x)="), f);
    PreparedFormula prepared = KeepFormula(run, method_names::kLagrange, *table, f, static_cast<int>(n),
                                           PrintedValuesOf(std::move(form)));

    if (const auto point = AskEvaluate(run, prepared)) {
        run.AppendResultText(StandardValueLines("  x=", " N(", *point, true));
    }
    AskPlot(run, KeptFormula(run), table->x[0], table->x[n], prepared);
}

// cNewtonInsert: the divided-difference table and the Newton form through all nodes.
void RunNewton(RunContext& run) {
    DifferenceTable differences;
    const std::optional<FunctionTable> table =
        OpenMethodRun(run, {.maximumNodes = kMaxNodesOfSquareMethods,
                            .refusal = [&differences](const FunctionTable& t) -> std::string_view {
                                differences = ComputeDifferenceTable(t, true);
                                return differences.lost ? texts::kCoefficientsOutOfRange : std::string_view{};
                            },
                            .opening =
                                [](const FunctionTable& t) {
                                    return Concat({t.echo, kCrLf, texts::kNewtonTableHeading});
                                }});
    if (!table) return;
    const std::vector<double>& x = table->x;
    const std::size_t n = x.size() - 1;
    WriteDifferenceTable(run, differences, texts::kDividedDifferenceLabel);

    std::string f = FormatNumber(table->y[0]);
    ProductForm form(ProductForm::Factors::Leading, x);
    form.AddTerm(table->y[0], 0);
    std::string product;
    for (std::size_t i = 1; i <= n; ++i) {
        Append(product, {"*(x-", FormatNumber(x[i - 1]), ")"});
        Append(f, {"+", FormatNumber(differences.Diagonal(i)), product});
        form.AddTerm(differences.Diagonal(i), i);
    }
    f = CleanSignsDoubledFirst(std::move(f));
    WriteFormulaLine(run, DegreeHeading(n, texts::kNewtonDegreeText, " N(x)="), f);
    PreparedFormula prepared = KeepFormula(run, method_names::kNewton, *table, f, static_cast<int>(n),
                                           PrintedValuesOf(std::move(form)));

    if (const auto point = AskEvaluate(run, prepared)) {
        run.AppendResultText(StandardValueLines("  x=", " N(", *point, true));
    }
    AskPlot(run, KeptFormula(run), x[0], x[n], prepared);
}

namespace {

// The equidistant difference table with its step h; lost also when a coefficient, the difference over
// h^i * i!, cannot be written (h^i * i! overflows or underflows for long tables).
struct EquidistantDifferences {
    DifferenceTable table;
    double h = 0.0;

    double Used(std::size_t order, bool forward) const {
        return forward ? table.Diagonal(order) : table.LastRow(order);
    }
};

EquidistantDifferences ComputeEquidistantDifferences(const FunctionTable& table, bool forward) {
    EquidistantDifferences d;
    Step([&] { d.h = table.x[1] - table.x[0]; });
    d.table = ComputeDifferenceTable(table, false);
    const std::size_t n = table.x.size() - 1;
    for (std::size_t i = 1; i <= n && !d.table.lost; ++i) {
        const double difference = d.Used(i, forward);
        const int order = static_cast<int>(i);
        if (CoefficientLost(difference, difference / (std::pow(d.h, order) * Factorial(order)))) {
            d.table.lost = true;
        }
    }
    return d;
}

// The nodes of Newton's forward formula in the order its factors take them (from the first node), or
// of the backward one (from the last).
std::vector<double> EquidistantFactorNodes(const std::vector<double>& x, bool forward) {
    std::vector<double> nodes(x);
    if (!forward) std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

// Newton's forward formula anchored at the first node, or the backward one at the last. `form` gets
// the terms written.
std::string EquidistantFormula(const FunctionTable& table, const EquidistantDifferences& d, bool forward,
                               ProductForm& form) {
    const std::vector<double>& x = table.x;
    const std::size_t n = x.size() - 1;
    const double anchor = forward ? table.y[0] : table.y[n];
    std::string f = FormatNumber(anchor);
    form.AddTerm(anchor, 0);
    std::string product;
    for (std::size_t i = 1; i <= n; ++i) {
        Append(product, {"*(x-", FormatNumber(forward ? x[i - 1] : x[n - i + 1]), ")"});
        const double difference = d.Used(i, forward);
        const int order = static_cast<int>(i);
        StepThen([&] { return Checked(difference / (std::pow(d.h, order) * Factorial(order))); },
                 [&](double coefficient) {
                     Append(f, {"+", FormatNumber(coefficient), product});
                     form.AddTerm(coefficient, i);
                 });
    }
    return CleanSignsDoubledFirst(std::move(f));
}

// Newton's forward (anchored at the first node) or backward (at the last node) formula.
void RunNewtonEquidistant(RunContext& run, bool forward) {
    EquidistantDifferences differences;
    const std::optional<FunctionTable> table = OpenMethodRun(
        run, {.maximumNodes = kMaxNodesOfSquareMethods,
              .equidistantNodes = true,
              .refusal = [&](const FunctionTable& t) -> std::string_view {
                  differences = ComputeEquidistantDifferences(t, forward);
                  return differences.table.lost ? texts::kCoefficientsOutOfRange : std::string_view{};
              },
              .opening =
                  [](const FunctionTable& t) {
                      return Concat({t.echo, kCrLf, texts::kDifferenceTableHeading});
                  }});
    if (!table) return;
    const std::size_t n = table->x.size() - 1;
    WriteDifferenceTable(run, differences.table, texts::kDifferenceLabel);

    ProductForm form(ProductForm::Factors::Leading, EquidistantFactorNodes(table->x, forward));
    std::string f = EquidistantFormula(*table, differences, forward, form);
    WriteFormulaLine(
        run, DegreeHeading(n, forward ? texts::kForwardDegreeText : texts::kBackwardDegreeText, " N(x)="), f);
    PreparedFormula prepared =
        KeepFormula(run, forward ? method_names::kNewtonForward : method_names::kNewtonBackward, *table, f,
                    static_cast<int>(n), PrintedValuesOf(std::move(form)));

    EvaluationPrompt prompt;
    prompt.firstLine = forward ? texts::kForwardPromptFirstLine : texts::kBackwardPromptFirstLine;
    prompt.title = forward ? texts::kForwardTitle : texts::kBackwardTitle;
    prompt.defaultAnswer = forward ? "0" : "1";
    if (const auto point = AskEvaluate(run, prepared, prompt)) {
        run.AppendResultText(StandardValueLines("  x=", " N(", *point, true));
    }
    AskPlot(run, KeptFormula(run), table->x[0], table->x[n], prepared);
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

namespace {

// The Hermite denominators A(i) (products of x(i) - x(j)) and slope sums S(i) (sums of 1/(x(i) - x(j)))
// over the other nodes, each written as one number.
struct HermiteSums {
    std::vector<double> denominators;
    std::vector<double> slopeSums;
    bool lost = false;  // a sum, value or derivative that cannot be written
};

// a(i) = (x(i) - xj) * a(i) and s(i) = s(i) + 1 / (x(i) - xj) for the nodes i in [from, to): each
// node's product and sum take the other nodes in rising order whatever the other nodes do, so four
// nodes go side by side in a vector (each lane the scalar operations' IEEE result).
void AddNodeToSums(const double* x, double xj, double* a, double* s, std::size_t from, std::size_t to) {
    using Four = double __attribute__((vector_size(4 * sizeof(double))));
    const Four node = {xj, xj, xj, xj};
    const Four one = {1.0, 1.0, 1.0, 1.0};
    std::size_t i = from;
    for (; i + 4 <= to; i += 4) {
        Four xi, ai, si;
        std::memcpy(&xi, x + i, sizeof xi);
        std::memcpy(&ai, a + i, sizeof ai);
        std::memcpy(&si, s + i, sizeof si);
        const Four difference = xi - node;
        ai = difference * ai;
        si = si + one / difference;
        std::memcpy(a + i, &ai, sizeof ai);
        std::memcpy(s + i, &si, sizeof si);
    }
    for (; i < to; ++i) {
        const double difference = x[i] - xj;
        a[i] = difference * a[i];
        s[i] = s[i] + 1.0 / difference;
    }
}

HermiteSums ComputeHermiteSums(const FunctionTable& table) {
    const std::vector<double>& x = table.x;
    const std::size_t count = x.size();
    HermiteSums sums{std::vector<double>(count, 1.0), std::vector<double>(count, 0.0)};
    double* const a = sums.denominators.data();
    double* const s = sums.slopeSums.data();
    // Plain numeric assignments (step.h): a failure would leave the same values.
    for (std::size_t j = 0; j < count; ++j) {
        AddNodeToSums(x.data(), x[j], a, s, 0, j);
        AddNodeToSums(x.data(), x[j], a, s, j + 1, count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        sums.lost = sums.lost || CoefficientLost(1.0, a[i]) || !std::isfinite(s[i]) ||
                    !std::isfinite(table.y[i]) || !std::isfinite(table.dy[i]);
    }
    return sums;
}

// The Hermite polynomial from squared Lagrange bases: the value terms, then the derivative terms. The
// text (20 MB at 1000 nodes) is written into a buffer of its final length, each basis straight from the
// joined factors.
std::string HermiteFormula(const FunctionTable& table, const HermiteSums& sums) {
    const std::vector<double>& x = table.x;
    const JoinedFactors factors(x);
    std::vector<std::string> valueHeads, slopeHeads, closings;  // the texts around each term's basis
    std::size_t length = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::string node = FormatNumber(x[i]);
        valueHeads.push_back(Concat(
            {FormatNumber(table.y[i]), "*(1-2*(x-", node, ")*(", FormatNumber(sums.slopeSums[i]), "))*("}));
        slopeHeads.push_back(Concat({"+", FormatNumber(table.dy[i]), "*(x-", node, ")*("}));
        closings.push_back(Concat({"/(", FormatNumber(sums.denominators[i]), "))^2"}));
        length += valueHeads[i].size() + slopeHeads[i].size() +
                  2 * (factors.LengthExcept(i) + closings[i].size()) + 1;
    }
    std::string f;
    f.reserve(length);
    const auto term = [&](const std::string& head, std::size_t i) {
        f.append(head);
        factors.AppendExcept(f, i);
        f.append(closings[i]);
    };
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (i > 0) f += '+';
        term(valueHeads[i], i);
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        term(slopeHeads[i], i);
    }
    return CleanSignsDoubledFirst(std::move(f));
}

}  // namespace

// cHermite: values and first derivatives matched at every node, built from squared Lagrange bases.
void RunHermite(RunContext& run) {
    HermiteSums sums;
    const std::optional<FunctionTable> table =
        OpenMethodRun(run, {.read = ReadHermiteTable,
                            .rows = TableRows::WithDerivatives,
                            .shapeRefusal = texts::kHermiteTableMismatch,
                            .maximumNodes = kMaxNodesOfSquareMethods,
                            .refusal = [&sums](const FunctionTable& t) -> std::string_view {
                                sums = ComputeHermiteSums(t);
                                return sums.lost ? texts::kCoefficientsOutOfRange : std::string_view{};
                            }});
    if (!table) return;
    const std::size_t n = table->x.size() - 1;

    std::string f = HermiteFormula(*table, sums);
    run.AppendResultText(DegreeHeading(2 * n + 1, texts::kHermiteDegreeText, " H(x)="));
    run.AppendResultText(f);
    run.AppendResultText(Concat({"    ", kCrLf, kCrLf, texts::kHermiteNote, kCrLf}));
    // (With one node the basis has no factors: the form is not readable and the text is read.)
    PrintedValues printed =
        PrintedValuesOf(HermiteForm(table->x, table->y, sums.slopeSums, sums.denominators, table->dy));
    PreparedFormula prepared = KeepSingleFormula(run, method_names::kHermite, table->x, table->y, f,
                                                 static_cast<int>(2 * n + 1), table->dy, std::move(printed));

    EvaluationPrompt prompt;
    prompt.trimAnswer = false;
    if (const auto point = AskEvaluate(run, prepared, prompt)) {
        run.AppendResultText(StandardValueLines("  x=", " H(", *point, true));
    }
    AskPlot(run, KeptFormula(run), table->x[0], table->x[n], prepared);
}

}  // namespace korvane
