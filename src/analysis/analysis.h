#pragma once
// The result of a method run examined as the user asks: the printed result's value and derivatives at
// an x, its integral over an interval, its residuals at the table's nodes and, for a least-squares
// fit, the fit statistics. Everything works on the RunResult; nothing reads the result text.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "methods/polynomial_fit.h"
#include "methods/run_result.h"

namespace korvane {

// F, F' and F'' of the printed result at x.
struct PointAnalysis {
    double x = 0.0;
    double value = 0.0;        // bit for bit what the evaluation dialogue prints for this x
    double d1 = 0.0;           // F'(x)
    double d2 = 0.0;           // F''(x)
    std::optional<int> piece;  // the piece used at x, counted from 1; nothing for single formulas
    bool outside = false;      // x lies outside the nodes' range (extrapolation)
};

PointAnalysis AnalysePoint(const RunResult& result, double x);

// The same for many x at once, each piece prepared once.
std::vector<PointAnalysis> AnalysePoints(const RunResult& result, std::span<const double> xs);

// The definite integral of F from a to b (across the pieces of a piecewise result).
struct IntegralAnalysis {
    double from = 0.0;
    double to = 0.0;
    double value = 0.0;
    bool outside = false;  // a or b lies outside the nodes' range
};

IntegralAnalysis Integrate(const RunResult& result, double from, double to);

// F(x) for every x, each from the piece AnalysePoint would use, as the evaluation dialogue prints it;
// each piece is prepared once (for drawing the result and for its residuals).
std::vector<double> ResultValues(const RunResult& result, std::span<const double> xs);

// The same values from pieces that stay prepared between calls, for a chart that samples one result
// again and again. The result must outlive the evaluator.
class ResultEvaluator {
  public:
    explicit ResultEvaluator(const RunResult& result);
    ~ResultEvaluator();
    ResultEvaluator(const ResultEvaluator&) = delete;
    ResultEvaluator& operator=(const ResultEvaluator&) = delete;

    std::vector<double> Values(std::span<const double> xs);

  private:
    struct Pieces;
    const RunResult& m_result;
    std::unique_ptr<Pieces> m_pieces;
};

// One table node: y, F(x) as printed and y - F(x).
struct ResidualRow {
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
    double residual = 0.0;
};

struct ResidualAnalysis {
    std::vector<ResidualRow> rows;
    double maxResidual = 0.0;          // the largest |residual|
    std::optional<FitStatistics> fit;  // least squares only
};

ResidualAnalysis AnalyseResiduals(const RunResult& result);

// What the user asks to examine of one result, and the answers in the order asked.
struct AnalysisRequest {
    std::vector<double> at;
    std::vector<std::pair<double, double>> integrals;
    bool residuals = false;
};

struct AnalysisReport {
    std::vector<PointAnalysis> at;
    std::vector<IntegralAnalysis> integrals;
    std::optional<ResidualAnalysis> residuals;  // when asked for
};

AnalysisReport Analyse(const RunResult& result, const AnalysisRequest& request);

// One row of a report as the analysis window's table and the command line show it: a block title and
// its cells, each a caption with its text. A remark cell ("外推") shows its text alone on the command line.
struct AnalysisCell {
    std::string_view caption;
    std::string text;
    bool remark = false;
};

struct AnalysisRow {
    std::string_view title;
    std::vector<AnalysisCell> cells;
};

// The rows of a report in the order asked: evaluations, integrals, then the residuals, the largest
// residual and, for least squares, the fit statistics and one row per coefficient.
std::vector<AnalysisRow> AnalysisRows(const AnalysisReport& report);

// The report as a short block of Chinese lines (CR LF line ends), as the analysis window shows its
// rows; numbers as FormatNumber writes them. The command line prints it after the result text.
std::string AnalysisReportText(const AnalysisReport& report);

}  // namespace korvane
