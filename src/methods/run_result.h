#pragma once
// The result of the last method run, kept as data: the table it was computed from and the result
// formulas exactly as printed, with the x interval each covers. The analysis works on it, so nothing
// has to read the result text back.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/compiled_formula.h"
#include "methods/printed_values.h"

namespace korvane {

// How the pieces of a result cover the x axis, as the plot window draws them.
enum class ResultShape {
    Single,           // one formula over the nodes' range
    Pieces,           // piece k over nodes(k-1)..nodes(k)
    ParabolicPieces,  // piece k over nodes(k-1)..nodes(k+1): neighbouring pieces overlap
};

struct ResultPiece {
    std::string formula;  // the formula text exactly as printed in the result text
    double from = 0.0;    // the x interval the piece covers (Single: the nodes' range)
    double to = 0.0;
    int degree = 0;  // the degree of the polynomial the formula writes
    // The formula normalised and compiled, as the accuracy check read it: a single formula's (null for
    // the pieces of piecewise and spline results).
    std::shared_ptr<const CompiledFormula> compiled = nullptr;
};

// The least-squares fit itself: the data, the degree and the coefficients before rounding to text.
struct LeastSquaresFit {
    std::vector<double> x;
    std::vector<double> y;
    int degree = 0;
    std::vector<double> coefficients;  // a(0..m), a(k) belonging to x^k
};

struct RunResult {
    std::string_view method;  // the method's CLI name (MethodEntry::cliName)
    std::vector<double> x;    // the table's nodes, values and (Hermite) derivatives, as typed
    std::vector<double> y;
    std::vector<double> dy;
    ResultShape shape = ResultShape::Single;
    std::vector<ResultPiece> pieces;
    std::optional<LeastSquaresFit> fit;  // least squares only
    // The pieces' values from the numbers they print, bit for bit the evaluator's (printed_values.h),
    // where the method gives them; the accuracy check and AskEvaluate use them instead of the texts.
    PrintedValues printed;
};

}  // namespace korvane
