/*
 * Takes a method run from its input text to the plot window through the RunContext it is given.
 * OpenMethodRun turns the input into a checked table and starts the result text. AskEvaluate then
 * obtains an x and its value, from the printed numbers or from a compiled formula, and AskPlot or
 * AskPlotPieces fills the one plot request the context holds. The evaluation goes before the plot,
 * because it normalises the formula text or sets the canonical flag that AskPlot reads.
 */
#include "methods/protocol.h"

#include <algorithm>
#include <cmath>

#include "formula/evaluator.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "methods/method_texts.h"
#include "text/text_passes.h"

namespace korvane {

void RefuseTable(RunContext& run, std::string_view message) {
    // The box comes before the clearing, so the former result text stays until the message is
    // answered.
    run.MessageBox(message, kApplicationTitle, MessageButtons::Ok, MessageIcon::None);
    run.SetResultText({});
    run.TableRefused();
}

void RefuseTable(RunContext& run, const FunctionTable& table, std::string_view message) {
    RefuseTable(run, table.beyondLimits ? kTableLimitMessage : message);
}

bool TableShapeAccepted(const FunctionTable& table, std::size_t minimumNodes, TableRows rows) {
    const std::size_t nodes = table.x.size();
    if (table.beyondLimits || table.y.size() != nodes || nodes < minimumNodes) return false;
    // Derivatives are counted only when the method reads them: 3 nodes, 3 values and no dy pass as
    // NodesAndValues and fail as WithDerivatives.
    return rows == TableRows::NodesAndValues || table.dy.size() == nodes;
}

FunctionTable ReadTrimmedTable(std::string_view input) {
    return ReadFunctionTable(TrimmedBlanks(input));
}

namespace {

// The refusal the rules give the table, or an empty text when they accept it.
std::string_view RuleRefusal(const FunctionTable& table, const TableRules& rules) {
    // The shape goes first, so the later rules and the method's own refusal can count on one value
    // for each node.
    if (!TableShapeAccepted(table, rules.minimumNodes, rules.rows)) {
        return table.beyondLimits ? kTableLimitMessage : rules.shapeRefusal;
    }
    if (rules.maximumNodes != 0 && table.x.size() > rules.maximumNodes) return texts::kTooManyNodes;
    // NodesMonotone is strict and would refuse a repeated node too; testing for duplicates first
    // gives 1, 2, 2 the more exact message.
    if (rules.distinctNodes && HasDuplicateNodes(table.x)) return texts::kDuplicateNodes;
    if (rules.monotoneNodes && !NodesMonotone(table.x)) return texts::kNodesNotMonotone;
    if (rules.equidistantNodes && !NodesEquidistant(table.x)) return texts::kNotEquidistant;
    return rules.refusal ? rules.refusal(table) : std::string_view{};
}

}  // namespace

std::optional<FunctionTable> OpenMethodRun(RunContext& run, const TableRules& rules) {
    FunctionTable table = rules.read(run.InputText());
    const std::string_view refusal = RuleRefusal(table, rules);
    if (!refusal.empty()) {
        RefuseTable(run, refusal);
        return std::nullopt;
    }
    run.SetResultText(rules.opening ? rules.opening(table) : table.echo);
    return table;
}

double AnswerNumber(std::string_view answer) {
    return LeadingNumber(answer);
}

std::string EvaluationPromptText(std::string_view firstLine) {
    return Concat({firstLine.empty() ? texts::kPromptFirstLine : firstLine, kCrLf, texts::kPromptSecondLine,
                   kCrLf, texts::kPromptThirdLine});
}

std::optional<double> AskEvaluationPoint(RunContext& run, const EvaluationPrompt& prompt) {
    std::string answer =
        run.InputBox(EvaluationPromptText(prompt.firstLine),
                     prompt.title.empty() ? kApplicationTitle : prompt.title, prompt.defaultAnswer);
    // Trimming before the empty test makes an answer of blanks count as none. Cancel also returns
    // the empty text, so both end the question without a message.
    if (prompt.trimAnswer) answer = TrimBlanks(answer);
    if (answer.empty()) return std::nullopt;
    return AnswerNumber(answer);
}

namespace {

std::string Normalised(std::string formula) {
    NormaliseFormula(formula);
    return formula;
}

// The value of an evaluation, or the faulty-formula message.
std::optional<double> ResultValue(RunContext& run, const Evaluation& evaluation) {
    if (evaluation.Faulty()) {
        run.MessageBox(texts::kFaultyFormula, kApplicationTitle, MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    return evaluation.value;
}

}  // namespace

std::shared_ptr<const CompiledFormula> CompileFormula(std::string printed) {
    return std::make_shared<const CompiledFormula>(Normalised(std::move(printed)));
}

std::optional<double> EvaluateForResult(RunContext& run, std::string& formula, double x) {
    // The caller's text stays normalised even when the evaluation turns out faulty, and a later
    // AskPlot receives it in that form.
    NormaliseFormula(formula);
    return ResultValue(run, EvaluateFormula(formula, x));
}

std::optional<double> EvaluateForResult(RunContext& run, const CompiledFormula& program, double x) {
    return ResultValue(run, program.Evaluate(x));
}

std::optional<EvaluatedPoint> AskEvaluate(RunContext& run, std::string& formula,
                                          const EvaluationPrompt& prompt) {
    const std::optional<double> x = AskEvaluationPoint(run, prompt);
    if (!x) return std::nullopt;
    const std::optional<double> value = EvaluateForResult(run, formula, *x);
    if (!value) return std::nullopt;
    return EvaluatedPoint{*x, *value};
}

std::optional<EvaluatedPoint> AskEvaluate(RunContext& run, PreparedFormula& prepared,
                                          const EvaluationPrompt& prompt) {
    const std::optional<double> x = AskEvaluationPoint(run, prompt);
    if (!x) return std::nullopt;
    prepared.canonical = true;
    // The printed numbers give the value of a well-formed formula, which the evaluator always reads;
    // a non-finite x, which only the interpreter reads, is left to the program.
    double value = 0.0;
    bool fromNumbers = false;
    // The numbers serve only if the method gave a values function, the run stored the result that
    // function reads, and x is not NaN as the evaluator reads it. If one of these fails, or the
    // function returns false, the program below decides.
    if (const double at = PrintedValue(*x); prepared.values && run.Result() && !std::isnan(at)) {
        FpFlagsGuard keepFlags;
        fromNumbers = prepared.values(*run.Result(), 0, std::span(&at, 1), std::span(&value, 1));
    }
    // The point carries x as answered, not the rounded reading in at, so both paths report the
    // same x.
    if (fromNumbers) return EvaluatedPoint{*x, value};
    const std::optional<double> read = EvaluateForResult(run, *prepared.program(), *x);
    if (!read) return std::nullopt;
    return EvaluatedPoint{*x, *read};
}

std::string StandardValueLines(std::string_view xLabel, std::string_view valueLabel, EvaluatedPoint point,
                               bool finalLineBreak) {
    // The number appears twice, in the sentence and in the value label; valueLabel has to bring
    // the bracket that ")=" closes.
    const std::string x = FormatNumber(point.x);
    return Concat({kCrLf, texts::kValueLead, xLabel, x, texts::kValueMiddle, kCrLf, valueLabel, x,
                   ")=", FormatNumber(point.value), finalLineBreak ? kCrLf : std::string_view{}});
}

namespace {

bool AskPlotQuestion(RunContext& run) {
    return run.MessageBox(texts::kPlotQuestion, texts::kPlotTitle, MessageButtons::YesNo,
                          MessageIcon::None) == MessageAnswer::Yes;
}

}  // namespace

namespace {

// Files a PlotMode::Formula request and shows the plot window.
void ShowFormulaPlot(RunContext& run, const std::string& formula, double xStart, double xEnd,
                     std::shared_ptr<const CompiledFormula> program) {
    PlotRequest& request = run.Plot();
    request.Formula = formula;
    request.Compiled = std::move(program);
    // The request is shared by successive plots, so programs left by a piecewise plot would
    // otherwise stay beside this formula.
    request.CompiledPieces.clear();
    request.XStart = xStart;
    request.XEnd = xEnd;
    request.Mode = PlotMode::Formula;
    run.ShowPlotWindow();
}

}  // namespace

bool AskPlot(RunContext& run, const std::string& formula, double xStart, double xEnd,
             const std::function<std::shared_ptr<const CompiledFormula>()>& program) {
    if (!AskPlotQuestion(run)) return false;
    ShowFormulaPlot(run, formula, xStart, xEnd, program ? program() : nullptr);
    return true;
}

bool AskPlot(RunContext& run, const std::string& formula, double xStart, double xEnd,
             const PreparedFormula& prepared) {
    if (!AskPlotQuestion(run)) return false;
    std::shared_ptr<const CompiledFormula> program = prepared.program();
    // The program is copied into the call, not moved: the order in which arguments are evaluated
    // is open, and a move could empty the pointer before Canonical() is read through it.
    ShowFormulaPlot(run, prepared.canonical ? program->Canonical() : formula, xStart, xEnd, program);
    return true;
}

bool AskPlotPieces(RunContext& run, const std::vector<double>& nodes, BoundedArray<std::string> pieces,
                   PlotMode mode, std::vector<std::shared_ptr<const CompiledFormula>> compiled) {
    if (!AskPlotQuestion(run)) return false;
    PlotRequest& request = run.Plot();
    request.Nodes = BoundedArray<double>(0, nodes);
    request.Pieces = std::move(pieces);
    // Drops the program of an earlier single formula, the counterpart of clearing CompiledPieces
    // in ShowFormulaPlot.
    request.Compiled = nullptr;
    request.CompiledPieces = std::move(compiled);
    request.Mode = mode;
    run.ShowPlotWindow();
    return true;
}

void WarnInaccurateResult(RunContext& run, double largestDeviation) {
    const std::string text =
        Concat({texts::kAccuracyWarningLead, FormatNumber(largestDeviation), texts::kAccuracyWarningTail});
    run.MessageBox(text, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
}

std::string FormatTableEntry(double value) {
    return PadLeft(FormatShortNumber(value), 24);
}

double Factorial(int k) {
    double product = 1.0;
    // For k = 4 the product runs 2, 6, 24. It is a double throughout, so no integer overflows;
    // 170! is the last finite result.
    for (int j = 2; j <= k; ++j) {
        product = j * product;
    }
    return product;
}

std::size_t CountDistinct(const std::vector<double>& xs) {
    std::vector<double> sorted;
    sorted.reserve(xs.size());
    for (double v : xs) {
        // NaN fails v == v and is left out, since std::sort needs a consistent order and NaN has
        // none. Sorting then brings equal values together for std::unique: 2, 1, 2, NaN counts as
        // 2.
        if (v == v) sorted.push_back(v);
    }
    std::sort(sorted.begin(), sorted.end());
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

bool HasDuplicateNodes(const std::vector<double>& nodes) {
    // Only defined nodes are counted, to match CountDistinct: 1, 2, 2, NaN has 3 defined and 2
    // distinct, hence a duplicate, while 1, NaN, NaN has none.
    const auto defined = std::count_if(nodes.begin(), nodes.end(), [](double v) { return v == v; });
    return CountDistinct(nodes) < static_cast<std::size_t>(defined);
}

bool NodesMonotone(const std::vector<double>& nodes) {
    // Each step can only clear a flag: 1, 3, 2 loses falling, then rising. An equal or undefined
    // neighbour clears both, and fewer than two nodes pass.
    bool rising = true, falling = true;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        rising = rising && nodes[i - 1] < nodes[i];
        falling = falling && nodes[i - 1] > nodes[i];
    }
    return rising || falling;
}

bool NodesEquidistant(const std::vector<double>& nodes) {
    if (nodes.size() < 2) return true;
    const double h = nodes[1] - nodes[0];
    const double tolerance = 1e-9 * std::fabs(h);
    for (std::size_t i = 2; i < nodes.size(); ++i) {
        // Steps are compared with the first one, so a slow drift cannot add up unnoticed. The
        // negated <= also refuses NaN, which a plain > would let through.
        if (!(std::fabs((nodes[i] - nodes[i - 1]) - h) <= tolerance)) return false;
    }
    return true;
}

bool CoefficientLost(double numerator, double coefficient) {
    if (!std::isfinite(coefficient)) return true;
    // Infinity and NaN are not normal either, so the test above matters for a zero numerator, as
    // in 0/0. A zero coefficient from a zero numerator is exact and kept; 1e-300/1e20 gives a
    // subnormal with few digits left and is lost.
    return numerator != 0 && !std::isnormal(coefficient);
}

}  // namespace korvane
