#pragma once
// The run protocol every method shares: the validation pattern and the preamble that reads, checks
// and echoes the table, the evaluation dialogue, the plot dialogue and the small number helpers of
// the result texts.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/compiled_formula.h"
#include "methods/method_texts.h"
#include "methods/plot_request.h"
#include "methods/printed_values.h"
#include "methods/run_context.h"
#include "table/function_table.h"

namespace korvane {

// The validation pattern: the method's message with an OK button and the application title, Text2
// emptied. The caller ends its run.
void RefuseTable(RunContext& run, std::string_view message);

// The same for a table read from the input area: a row beyond the entry limit gets the message that
// names the limit, any other refused table the method's own message.
void RefuseTable(RunContext& run, const FunctionTable& table, std::string_view message);

// The rows a method reads from its table.
enum class TableRows { NodesAndValues, WithDerivatives };

// The table shape every method asks for: no row beyond the entry limit, as many values (and, when the
// method reads them, derivatives) as nodes, and at least `minimumNodes` nodes. A table refused here
// goes to RefuseTable with the method's message.
bool TableShapeAccepted(const FunctionTable& table, std::size_t minimumNodes,
                        TableRows rows = TableRows::NodesAndValues);

// The reader most methods use: the input area's text with its leading and trailing blanks removed.
FunctionTable ReadTrimmedTable(std::string_view input);

// How a method reads its table and the rules it refuses a table by, checked in this order.
struct TableRules {
    std::function<FunctionTable(std::string_view input)> read = ReadTrimmedTable;
    std::size_t minimumNodes = 3;
    TableRows rows = TableRows::NodesAndValues;
    std::string_view shapeRefusal = texts::kTableMismatch;  // fewer nodes, rows of unequal length
    std::size_t maximumNodes = 0;                           // 0: any number; more: kTooManyNodes
    bool distinctNodes = true;                              // equal nodes: kDuplicateNodes
    bool monotoneNodes = false;                             // nodes that turn back: kNodesNotMonotone
    bool equidistantNodes = false;                          // uneven steps: kNotEquidistant
    // The method's own refusal, checked last (coefficients that cannot be written): its message, or
    // an empty text for a table it accepts.
    std::function<std::string_view(const FunctionTable&)> refusal = nullptr;
    // The text the result text opens with; without it, the table's echo.
    std::function<std::string(const FunctionTable&)> opening = nullptr;
};

// The method preamble: reads the table with the method's reader and checks it by the rules; an
// accepted table opens the result text and is returned, a refused one gets RefuseTable and nothing
// is returned (the method ends its run).
std::optional<FunctionTable> OpenMethodRun(RunContext& run, const TableRules& rules);

// The number an answer of the evaluation box stands for: the number at its start (LeadingNumber).
double AnswerNumber(std::string_view answer);

// The evaluation input box of a method.
struct EvaluationPrompt {
    std::string_view firstLine;  // empty: the standard first line
    std::string_view title;      // empty: the application title
    std::string_view defaultAnswer = "1";
    bool trimAnswer = true;  // Hermite keeps an answer of blanks (it reads as 0)
};

// The standard prompt or one with its own first line: three lines joined by CR LF.
std::string EvaluationPromptText(std::string_view firstLine = {});

// Asks for an x; nothing when the answer (trimmed, unless the prompt says otherwise) is empty.
std::optional<double> AskEvaluationPoint(RunContext& run, const EvaluationPrompt& prompt = {});

// A printed result formula as AskEvaluate and the plot read it. Its values come from the numbers it
// prints where the method gives them (bit for bit the evaluator's), and its program, read and
// compiled only when asked for, serves the rest (a non-finite x, the plot).
struct PreparedFormula {
    PrintedValues values;  // of the formula run.Result() keeps; empty: the program alone
    std::function<std::shared_ptr<const CompiledFormula>()> program;  // never empty, never null
    // Set once an x is given: the formula then stands for its canonical text (the program's), as
    // AskEvaluate without a prepared formula leaves it. The text of a long formula is not
    // normalised for a value its printed numbers give, only when the plot asks for it.
    bool canonical = false;
};

// The formula normalised and compiled.
std::shared_ptr<const CompiledFormula> CompileFormula(std::string printed);

// Normalises the formula in place and evaluates it at x. A formula the evaluator cannot read gets
// the faulty-formula message instead of a value.
std::optional<double> EvaluateForResult(RunContext& run, std::string& formula, double x);

// The same with the formula's program: the value, or the faulty-formula message.
std::optional<double> EvaluateForResult(RunContext& run, const CompiledFormula& program, double x);

struct EvaluatedPoint {
    double x = 0.0;
    double value = 0.0;
};

// AskEvaluationPoint, then EvaluateForResult: the pair (x, value), or nothing.
std::optional<EvaluatedPoint> AskEvaluate(RunContext& run, std::string& formula,
                                          const EvaluationPrompt& prompt = {});

// AskEvaluate with the formula already prepared: the same boxes, values and messages; once an x is
// given, prepared.canonical is set (the formula text itself is left as printed).
std::optional<EvaluatedPoint> AskEvaluate(RunContext& run, PreparedFormula& prepared,
                                          const EvaluationPrompt& prompt = {});

// The standard value lines: CR LF, "函数式 F(x) 在", xLabel, x, " 的近似值为：", CR LF, valueLabel, x,
// ")=", value, and a final CR LF when asked for.
std::string StandardValueLines(std::string_view xLabel, std::string_view valueLabel, EvaluatedPoint point,
                               bool finalLineBreak);

// Asks whether to plot; on Yes files a PlotMode::Formula request (with the formula's program when
// given: it is asked for only then) and shows the plot window. Returns the answer.
bool AskPlot(RunContext& run, const std::string& formula, double xStart, double xEnd,
             const std::function<std::shared_ptr<const CompiledFormula>()>& program = {});

// AskPlot with a prepared formula: on Yes the request gets its program and, once an x was given, its
// canonical text for the printed formula.
bool AskPlot(RunContext& run, const std::string& formula, double xStart, double xEnd,
             const PreparedFormula& prepared);

// Asks whether to plot; on Yes files a request in the given pieces mode: Nodes is a copy of nodes
// (0..n), Pieces the given pieces with their bounds, CompiledPieces the programs given for them.
// Formula, XStart and XEnd are left as they are.
bool AskPlotPieces(RunContext& run, const std::vector<double>& nodes, BoundedArray<std::string> pieces,
                   PlotMode mode, std::vector<std::shared_ptr<const CompiledFormula>> compiled = {});

// The accuracy warning: the printed result misses its own table by up to `largestDeviation` in double
// precision. A message box of our own (OK, application title, exclamation icon); the run goes on.
void WarnInaccurateResult(RunContext& run, double largestDeviation);

// A number cell of the difference tables: FormatShortNumber right-aligned in 24 characters.
std::string FormatTableEntry(double value);

// k! in double precision (1 for k = 0 and 1); an overflow gives an infinite value.
double Factorial(int k);

// The number of different values among xs (0 and -0 count as one; undefined values are not counted).
std::size_t CountDistinct(const std::vector<double>& xs);

// True when two of the nodes are equal (compared exactly, as the divisions see them; undefined nodes
// equal nothing).
bool HasDuplicateNodes(const std::vector<double>& nodes);

// True when the nodes rise throughout or fall throughout.
bool NodesMonotone(const std::vector<double>& nodes);

// True when every step x(i+1) - x(i) equals h = x(1) - x(0) within a relative 1e-9 of h, so that decimal
// steps such as 0.1 pass.
bool NodesEquidistant(const std::vector<double>& nodes);

// True when a coefficient, written as one number, cannot stand for its value in double precision: it
// is not finite, or it came out as zero or a subnormal number although its numerator is not zero. A
// formula written with it would not compute the method's polynomial.
bool CoefficientLost(double numerator, double coefficient);

}  // namespace korvane
