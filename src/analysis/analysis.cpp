#include "analysis/analysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <span>

#include "analysis/analysis_texts.h"
#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"

namespace korvane {

namespace {

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Gauss-Legendre rules beyond this many points are not built; a polynomial of a degree that needs
// more is left undefined rather than integrated inexactly.
constexpr int kMaxQuadraturePoints = 4000;

// The x range of the table's nodes (undefined nodes left out).
struct NodeRange {
    double lo = kInfinity;
    double hi = -kInfinity;
    bool Outside(double x) const { return !(lo <= x && x <= hi); }
};

NodeRange RangeOf(const std::vector<double>& xs) {
    NodeRange range;
    for (double x : xs) {
        if (std::isnan(x)) continue;
        range.lo = std::min(range.lo, x);
        range.hi = std::max(range.hi, x);
    }
    return range;
}

double Low(const ResultPiece& piece) {
    return std::min(piece.from, piece.to);
}

double High(const ResultPiece& piece) {
    return std::max(piece.from, piece.to);
}

// The pieces of a result compiled: the program the run kept where it has one, otherwise normalised
// and compiled when first used (the compiled form gives the interpreter's values bit for bit).
class PieceFormulas {
  public:
    explicit PieceFormulas(const RunResult& result) : m_result(result), m_compiled(result.pieces.size()) {}

    const CompiledFormula& At(std::size_t k) {
        if (!m_compiled[k]) {
            m_compiled[k] = m_result.pieces[k].compiled;
        }
        if (!m_compiled[k]) {
            std::string canonical = m_result.pieces[k].formula;
            NormaliseFormula(canonical);
            m_compiled[k] = std::make_shared<const CompiledFormula>(std::move(canonical));
        }
        return *m_compiled[k];
    }

  private:
    const RunResult& m_result;
    std::vector<std::shared_ptr<const CompiledFormula>> m_compiled;
};

// The piece nearest to x when no piece holds it (outside the nodes): the last of the nearest.
std::size_t NearestPiece(const RunResult& result, double x) {
    std::size_t best = 0;
    double bestDistance = kInfinity;
    for (std::size_t k = 0; k < result.pieces.size(); ++k) {
        const ResultPiece& piece = result.pieces[k];
        const double distance = x < Low(piece) ? Low(piece) - x : x - High(piece);
        if (distance <= bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

// For every x the index of the piece used there: of the pieces whose interval holds x, the last one,
// which the plot window draws last and so shows on top (a shared node belongs to the piece that
// starts there, an overlap of parabolic pieces to the later piece); otherwise the nearest piece.
// One sweep over the x in ascending order keeps the pieces holding the current x in a set.
std::vector<std::size_t> PiecesAt(const RunResult& result, std::span<const double> xs) {
    std::vector<std::size_t> chosen(xs.size(), 0);
    if (result.shape == ResultShape::Single || result.pieces.size() <= 1) return chosen;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isnan(xs[i])) order.push_back(i);
    }
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    std::vector<std::size_t> byLow;
    for (std::size_t k = 0; k < result.pieces.size(); ++k) {
        if (!std::isnan(Low(result.pieces[k])) && !std::isnan(High(result.pieces[k]))) byLow.push_back(k);
    }
    std::vector<std::size_t> byHigh = byLow;
    std::ranges::stable_sort(byLow, {}, [&](std::size_t k) { return Low(result.pieces[k]); });
    std::ranges::stable_sort(byHigh, {}, [&](std::size_t k) { return High(result.pieces[k]); });
    std::set<std::size_t> holding;
    std::size_t nextLow = 0;
    std::size_t nextHigh = 0;
    for (std::size_t i : order) {
        const double x = xs[i];
        for (; nextLow < byLow.size() && Low(result.pieces[byLow[nextLow]]) <= x; ++nextLow) {
            holding.insert(byLow[nextLow]);
        }
        for (; nextHigh < byHigh.size() && High(result.pieces[byHigh[nextHigh]]) < x; ++nextHigh) {
            holding.erase(byHigh[nextHigh]);
        }
        chosen[i] = holding.empty() ? NearestPiece(result, x) : *holding.rbegin();
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (std::isnan(xs[i])) chosen[i] = NearestPiece(result, xs[i]);
    }
    return chosen;
}

std::optional<int> PieceNumber(const RunResult& result, std::size_t k) {
    if (result.shape == ResultShape::Single) return std::nullopt;
    return static_cast<int>(k) + 1;
}

// The n-point Gauss-Legendre rule on [-1, 1], exact for polynomials of degree up to 2n - 1: the
// roots of the Legendre polynomial by Newton's method from Chebyshev-like guesses, in symmetric pairs.
// Computed in extended precision, so the nodes and weights are the doubles nearest to the true ones.
struct QuadratureRule {
    std::vector<double> nodes;
    std::vector<double> weights;
};

QuadratureRule GaussLegendre(int n) {
    QuadratureRule rule{std::vector<double>(static_cast<std::size_t>(n)),
                        std::vector<double>(static_cast<std::size_t>(n))};
    for (int i = 0; i < (n + 1) / 2; ++i) {
        long double z = std::cos(std::numbers::pi_v<long double> * (i + 0.75L) / (n + 0.5L));
        long double derivative = 1.0L;
        for (int iteration = 0; iteration < 100; ++iteration) {
            long double p1 = 1.0L;
            long double p2 = 0.0L;
            for (int j = 1; j <= n; ++j) {
                const long double p3 = p2;
                p2 = p1;
                p1 = ((2.0L * j - 1.0L) * z * p2 - (j - 1.0L) * p3) / j;
            }
            derivative = n * (z * p1 - p2) / (z * z - 1.0L);
            const long double previous = z;
            z = previous - p1 / derivative;
            if (std::abs(z - previous) <= 1e-19L) break;
        }
        const auto low = static_cast<std::size_t>(i);
        const auto high = static_cast<std::size_t>(n - 1 - i);
        rule.nodes[low] = static_cast<double>(-z);
        rule.nodes[high] = static_cast<double>(z);
        rule.weights[low] = rule.weights[high] =
            static_cast<double>(2.0L / ((1.0L - z * z) * derivative * derivative));
    }
    return rule;
}

// The formula language reads x as its 15-digit text, so a formula evaluates at that decimal rather
// than at x itself; the value at x follows from the first derivative there (the step is an ulp or so,
// the rest of the Taylor series far below rounding).
double ValueAtExactly(const CompiledFormula& formula, double x) {
    const FormulaJet jet = formula.EvaluateJet(x);
    const std::string text = FormatNumber(x);
    double read = x;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return std::isfinite(jet.d1) ? jet.value + jet.d1 * (x - read) : jet.value;
}

// The rules a result needs, one per number of points.
class Quadrature {
  public:
    // The integral of a polynomial of the given degree over [a, b], from its values at the rule's x.
    double Integrate(const CompiledFormula& formula, int degree, double a, double b) {
        const int points = std::max(1, degree / 2 + 1);
        if (points > kMaxQuadraturePoints) return kUndefined;
        auto found = m_rules.find(points);
        if (found == m_rules.end()) found = m_rules.emplace(points, GaussLegendre(points)).first;
        const QuadratureRule& rule = found->second;
        const double middle = (a + b) / 2;
        const double half = (b - a) / 2;
        std::vector<double> xs(rule.nodes.size());
        std::ranges::transform(rule.nodes, xs.begin(), [&](double t) { return middle + half * t; });
        long double sum = 0.0L;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            sum += static_cast<long double>(rule.weights[i]) * ValueAtExactly(formula, xs[i]);
        }
        return static_cast<double>(sum * half);
    }

  private:
    std::map<int, QuadratureRule> m_rules;
};

// The ends of the stretches of [lo, hi] on which one piece is used: lo, hi and every end of a piece
// between them.
std::vector<double> Breaks(const RunResult& result, double lo, double hi) {
    std::vector<double> breaks{lo, hi};
    if (result.shape != ResultShape::Single) {
        for (const ResultPiece& piece : result.pieces) {
            for (double end : {piece.from, piece.to}) {
                if (lo < end && end < hi) breaks.push_back(end);
            }
        }
    }
    std::ranges::sort(breaks);
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    return breaks;
}

std::string Whole(std::size_t n) {
    return std::to_string(n);
}

void AppendPointRows(std::vector<AnalysisRow>& rows, const std::vector<PointAnalysis>& points) {
    for (const PointAnalysis& p : points) {
        rows.push_back(
            {texts::kEvaluationTitle,
             {{texts::kCaptionX, FormatNumber(p.x)},
              {texts::kCaptionValue, FormatNumber(p.value)},
              {texts::kCaptionD1, FormatNumber(p.d1)},
              {texts::kCaptionD2, FormatNumber(p.d2)},
              {texts::kCaptionPiece, p.piece ? std::to_string(*p.piece) : std::string()},
              {texts::kCaptionRemark, p.outside ? std::string(texts::kOutsideRemark) : "", true}}});
    }
}

void AppendIntegralRows(std::vector<AnalysisRow>& rows, const std::vector<IntegralAnalysis>& integrals) {
    for (const IntegralAnalysis& i : integrals) {
        rows.push_back(
            {texts::kIntegralTitle,
             {{texts::kCaptionFrom, FormatNumber(i.from)},
              {texts::kCaptionTo, FormatNumber(i.to)},
              {texts::kCaptionIntegral, FormatNumber(i.value)},
              {texts::kCaptionRemark, i.outside ? std::string(texts::kOutsideRemark) : "", true}}});
    }
}

void AppendFitRows(std::vector<AnalysisRow>& rows, const FitStatistics& fit) {
    rows.push_back({texts::kFitTitle,
                    {{texts::kCaptionPoints, Whole(fit.n)},
                     {texts::kCaptionDegree, std::to_string(fit.degree)},
                     {texts::kCaptionFreedom, Whole(fit.df)},
                     {texts::kCaptionSse, FormatNumber(fit.sse)},
                     {texts::kCaptionRsd, FormatNumber(fit.rsd)},
                     {texts::kCaptionR2, FormatNumber(fit.r2)},
                     {texts::kCaptionR2Adjusted, FormatNumber(fit.r2Adjusted)},
                     {texts::kCaptionF, FormatNumber(fit.f)}}});
    for (std::size_t k = 0; k < fit.coefficients.size(); ++k) {
        const double sd = k < fit.sd.size() ? fit.sd[k] : kUndefined;
        rows.push_back({texts::kCoefficientTitle,
                        {{texts::kCaptionPower, Whole(k)},
                         {texts::kCaptionCoefficient, FormatNumber(fit.coefficients[k])},
                         {texts::kCaptionSd, FormatNumber(sd)}}});
    }
}

void AppendResidualRows(std::vector<AnalysisRow>& rows, const ResidualAnalysis& residuals) {
    for (const ResidualRow& r : residuals.rows) {
        rows.push_back({texts::kResidualTitle,
                        {{texts::kCaptionX, FormatNumber(r.x)},
                         {texts::kCaptionY, FormatNumber(r.y)},
                         {texts::kCaptionValue, FormatNumber(r.value)},
                         {texts::kCaptionResidual, FormatNumber(r.residual)}}});
    }
    rows.push_back({texts::kLargestResidualTitle,
                    {{texts::kCaptionLargestResidual, FormatNumber(residuals.maxResidual)}}});
    if (residuals.fit) AppendFitRows(rows, *residuals.fit);
}

}  // namespace

// The points of one request share the prepared pieces and one sweep for their pieces.
std::vector<PointAnalysis> AnalysePoints(const RunResult& result, std::span<const double> xs) {
    const FpFlagsGuard flags;
    const NodeRange range = RangeOf(result.x);
    std::vector<PointAnalysis> points;
    for (double x : xs) {
        points.push_back({x, kUndefined, kUndefined, kUndefined, std::nullopt, range.Outside(x)});
    }
    if (result.pieces.empty()) return points;
    const std::vector<std::size_t> pieces = PiecesAt(result, xs);
    PieceFormulas formulas(result);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const FormulaJet jet = formulas.At(pieces[i]).EvaluateJet(xs[i]);
        points[i].value = jet.value;
        points[i].d1 = jet.d1;
        points[i].d2 = jet.d2;
        points[i].piece = PieceNumber(result, pieces[i]);
    }
    return points;
}

PointAnalysis AnalysePoint(const RunResult& result, double x) {
    return AnalysePoints(result, std::span(&x, 1)).front();
}

IntegralAnalysis Integrate(const RunResult& result, double from, double to) {
    const FpFlagsGuard flags;
    const NodeRange range = RangeOf(result.x);
    IntegralAnalysis integral{from, to, kUndefined, range.Outside(from) || range.Outside(to)};
    if (result.pieces.empty() || !std::isfinite(from) || !std::isfinite(to)) return integral;
    const std::vector<double> breaks = Breaks(result, std::min(from, to), std::max(from, to));
    std::vector<double> middles;
    for (std::size_t i = 1; i < breaks.size(); ++i) {
        middles.push_back(breaks[i - 1] + (breaks[i] - breaks[i - 1]) / 2);
    }
    const std::vector<std::size_t> pieces = PiecesAt(result, middles);
    PieceFormulas formulas(result);
    Quadrature quadrature;
    double sum = 0.0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::size_t k = pieces[i];
        sum += quadrature.Integrate(formulas.At(k), result.pieces[k].degree, breaks[i], breaks[i + 1]);
    }
    integral.value = from <= to ? sum : -sum;
    return integral;
}

struct ResultEvaluator::Pieces {
    PieceFormulas formulas;
};

ResultEvaluator::ResultEvaluator(const RunResult& result)
    : m_result(result), m_pieces(std::make_unique<Pieces>(Pieces{PieceFormulas(result)})) {}

ResultEvaluator::~ResultEvaluator() = default;

std::vector<double> ResultEvaluator::Values(std::span<const double> xs) {
    const FpFlagsGuard flags;
    std::vector<double> values(xs.size(), kUndefined);
    if (m_result.pieces.empty()) return values;
    const std::vector<std::size_t> pieces = PiecesAt(m_result, xs);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        values[i] = m_pieces->formulas.At(pieces[i]).Evaluate(xs[i]).value;
    }
    return values;
}

std::vector<double> ResultValues(const RunResult& result, std::span<const double> xs) {
    return ResultEvaluator(result).Values(xs);
}

ResidualAnalysis AnalyseResiduals(const RunResult& result) {
    const FpFlagsGuard flags;
    ResidualAnalysis analysis;
    const std::size_t n = std::min(result.x.size(), result.y.size());
    const std::vector<double> values = ResultValues(result, std::span(result.x.data(), n));
    for (std::size_t i = 0; i < n; ++i) {
        const double residual = result.y[i] - values[i];
        analysis.rows.push_back({result.x[i], result.y[i], values[i], residual});
        if (std::isnan(residual)) {
            analysis.maxResidual = kUndefined;
        } else if (!std::isnan(analysis.maxResidual)) {
            analysis.maxResidual = std::max(analysis.maxResidual, std::abs(residual));
        }
    }
    if (result.fit) {
        analysis.fit = ComputeFitStatistics(result.fit->x, result.fit->y, result.fit->degree);
    }
    return analysis;
}

AnalysisReport Analyse(const RunResult& result, const AnalysisRequest& request) {
    AnalysisReport report;
    report.at = AnalysePoints(result, request.at);
    for (const auto& [from, to] : request.integrals) {
        report.integrals.push_back(Integrate(result, from, to));
    }
    if (request.residuals) report.residuals = AnalyseResiduals(result);
    return report;
}

std::vector<AnalysisRow> AnalysisRows(const AnalysisReport& report) {
    std::vector<AnalysisRow> rows;
    AppendPointRows(rows, report.at);
    AppendIntegralRows(rows, report.integrals);
    if (report.residuals) AppendResidualRows(rows, *report.residuals);
    return rows;
}

// One line per row: the title, then caption=text for every cell that has a text (a remark alone).
std::string AnalysisReportText(const AnalysisReport& report) {
    std::string text;
    for (const AnalysisRow& row : AnalysisRows(report)) {
        text += row.title;
        text += texts::kLineTitleEnd;
        bool first = true;
        for (const AnalysisCell& cell : row.cells) {
            if (cell.text.empty()) continue;
            if (!first) text += texts::kCellSeparator;
            first = false;
            if (!cell.remark) {
                text += cell.caption;
                text += texts::kCaptionEnd;
            }
            text += cell.text;
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace korvane
