#pragma once
// The result of a run kept as data (run.Result()), and the check that its printed formulas reproduce
// the table they were computed from.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "methods/printed_values.h"
#include "methods/protocol.h"
#include "methods/run_context.h"
#include "methods/run_result.h"

namespace korvane {

// A result of one shape: `formulas` exactly as printed, each of `degree`. A single formula covers the
// nodes' range (smallest to largest node); piece k (from 1) covers x(k-1)..x(k), a parabolic piece
// x(k-1)..x(k+1), as the plot window draws them.
RunResult MakeResult(std::string_view method, std::vector<double> x, std::vector<double> y, ResultShape shape,
                     std::vector<std::string> formulas, int degree);

// The largest |F(x(i)) - y(i)| of the printed result at the table's nodes, each formula evaluated as
// AskEvaluate and the plot evaluate it (from its printed numbers where result.printed gives them,
// otherwise normalised, then compiled): every piece at the nodes of its
// interval, a single formula at no more than kCheckedNodes nodes spread over the table, both ends
// included. A node whose value is not finite, or where the evaluator cannot read the formula, is
// left out; a value that is not finite deviates infinitely.
inline constexpr std::size_t kCheckedNodes = 8;  // one block of the program's evaluation
double LargestDeviation(const RunResult& result);

// The deviation the accuracy check allows: 1e-9 of the largest finite |y(i)|.
double AllowedDeviation(const std::vector<double>& y);

// KeepResult for a single formula; the formula's program, compiled when first asked for, is kept
// with the result (AskEvaluate with the prepared formula, the plot, the analysis).
PreparedFormula KeepSingleResult(RunContext& run, RunResult result);

// KeepSingleResult of MakeResult(method, x, y, Single, {formula}, degree), its values from its
// printed numbers where `printed` gives them, with the formula moved into the result (a huge formula
// is not held twice): `formula` is left empty, and the text is KeptFormula(run) from then on.
PreparedFormula KeepSingleFormula(RunContext& run, std::string_view method, const std::vector<double>& x,
                                  const std::vector<double>& y, std::string& formula, int degree,
                                  const std::vector<double>& dy = {}, PrintedValues printed = {});

// Keeps the result in run.Result() and checks it: a largest deviation beyond the allowed one gets
// WarnInaccurateResult, and the run goes on. Call it once the result formulas are written, before
// anything is asked. The check takes the pieces' values from their printed numbers where
// result.printed gives them, and reads the other pieces' texts.
void KeepResult(RunContext& run, RunResult result);

// KeepResult with the check already done where the pieces were built (the largest deviation found,
// by NoteDeviation): for results of tens of thousands of pieces, whose numbers are at hand there.
void KeepCheckedResult(RunContext& run, RunResult result, double largestDeviation);

// The check's rule for one value F(x(i)) against y(i): largest grows to |F - y|; a y that is not
// finite is left out, a deviation that is not finite counts as infinite.
void NoteDeviation(double value, double y, double& largest);

// Piece k (from 0) of the kept result as AskEvaluate reads it: the program the result keeps, or the
// formula read and compiled now.
std::shared_ptr<const CompiledFormula> PieceProgram(RunContext& run, std::size_t k);

// The kept single formula's text as printed (empty when no result is kept).
const std::string& KeptFormula(RunContext& run);

// The kept single formula's program: the one the result keeps, or its formula read and compiled now
// and kept, so that the plot and the analysis share it.
std::shared_ptr<const CompiledFormula> KeptProgram(RunContext& run);

}  // namespace korvane
