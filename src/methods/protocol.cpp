#include "methods/protocol.h"

#include <algorithm>
#include <cmath>

#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/method_texts.h"
#include "text/text_passes.h"

namespace korvane {

void RefuseTable(RunContext& run, std::string_view message) {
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
    return rows == TableRows::NodesAndValues || table.dy.size() == nodes;
}

double AnswerNumber(std::string_view answer) {
    return LeadingNumber(answer);
}

std::string EvaluationPromptText(std::string_view firstLine) {
    std::string prompt(firstLine.empty() ? texts::kPromptFirstLine : firstLine);
    prompt += kCrLf;
    prompt += texts::kPromptSecondLine;
    prompt += kCrLf;
    prompt += texts::kPromptThirdLine;
    return prompt;
}

std::optional<double> AskEvaluationPoint(RunContext& run, const EvaluationPrompt& prompt) {
    std::string answer =
        run.InputBox(EvaluationPromptText(prompt.firstLine),
                     prompt.title.empty() ? kApplicationTitle : prompt.title, prompt.defaultAnswer);
    if (prompt.trimAnswer) answer = TrimBlanks(answer);
    if (answer.empty()) return std::nullopt;
    return AnswerNumber(answer);
}

std::optional<double> EvaluateForResult(RunContext& run, std::string& formula, double x) {
    NormaliseFormula(formula);
    const Evaluation evaluation = EvaluateFormula(formula, x);
    if (evaluation.Faulty()) {
        run.MessageBox(texts::kFaultyFormula, kApplicationTitle, MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    return evaluation.value;
}

std::optional<EvaluatedPoint> AskEvaluate(RunContext& run, std::string& formula,
                                          const EvaluationPrompt& prompt) {
    const std::optional<double> x = AskEvaluationPoint(run, prompt);
    if (!x) return std::nullopt;
    const std::optional<double> value = EvaluateForResult(run, formula, *x);
    if (!value) return std::nullopt;
    return EvaluatedPoint{*x, *value};
}

std::string StandardValueLines(std::string_view xLabel, std::string_view valueLabel, EvaluatedPoint point,
                               bool finalLineBreak) {
    const std::string x = FormatNumber(point.x);
    std::string lines(kCrLf);
    lines += texts::kValueLead;
    lines += xLabel;
    lines += x;
    lines += texts::kValueMiddle;
    lines += kCrLf;
    lines += valueLabel;
    lines += x;
    lines += ")=";
    lines += FormatNumber(point.value);
    if (finalLineBreak) lines += kCrLf;
    return lines;
}

namespace {

bool AskPlotQuestion(RunContext& run) {
    return run.MessageBox(texts::kPlotQuestion, texts::kPlotTitle, MessageButtons::YesNo,
                          MessageIcon::None) == MessageAnswer::Yes;
}

}  // namespace

bool AskPlot(RunContext& run, const std::string& formula, double xStart, double xEnd) {
    if (!AskPlotQuestion(run)) return false;
    PlotRequest& request = run.Plot();
    request.Formula = formula;
    request.XStart = xStart;
    request.XEnd = xEnd;
    request.Mode = PlotMode::Formula;
    run.ShowPlotWindow();
    return true;
}

bool AskPlotPieces(RunContext& run, const std::vector<double>& nodes, BoundedArray<std::string> pieces,
                   PlotMode mode) {
    if (!AskPlotQuestion(run)) return false;
    PlotRequest& request = run.Plot();
    request.Nodes = BoundedArray<double>(0, nodes);
    request.Pieces = std::move(pieces);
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
    for (int j = 2; j <= k; ++j) {
        product = j * product;
    }
    return product;
}

bool HasDuplicateNodes(const std::vector<double>& nodes) {
    std::vector<double> sorted;
    sorted.reserve(nodes.size());
    for (double v : nodes) {
        if (v == v) sorted.push_back(v);
    }
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

bool NodesMonotone(const std::vector<double>& nodes) {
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
        if (!(std::fabs((nodes[i] - nodes[i - 1]) - h) <= tolerance)) return false;
    }
    return true;
}

bool CoefficientLost(double numerator, double coefficient) {
    if (!std::isfinite(coefficient)) return true;
    return numerator != 0 && !std::isnormal(coefficient);
}

}  // namespace korvane
