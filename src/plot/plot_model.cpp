#include "plot/plot_model.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "formula/shared_work.h"
#include "methods/method_texts.h"

namespace korvane {

namespace {

// A walk never takes more samples than this in one pass: a hundred times the 401 of a normal pass.
constexpr int kMaxSamplesPerPass = 40100;

// A canonical formula text, compiled when it is first sampled (a drawing of many pieces samples only
// some of them), or the program the request brought for it. The text must outlive the sampler.
class Sampler {
  public:
    explicit Sampler(std::string_view canonical, std::shared_ptr<const CompiledFormula> compiled = nullptr)
        : m_canonical(canonical), m_formula(std::move(compiled)) {}
    void EvaluateMany(std::span<const double> xs, std::span<Evaluation> out) const {
        if (!m_formula) m_formula = std::make_shared<const CompiledFormula>(m_canonical);
        m_formula->EvaluateMany(xs, out);
    }

  private:
    std::string_view m_canonical;
    mutable std::shared_ptr<const CompiledFormula> m_formula;
};

// Visits one sample: x and the formula's evaluation there (nullptr when the request lacks the formula).
using SampleVisit = std::function<PlotStop(double x, const Evaluation* y)>;

// Walks x by repeated addition of one step fixed for the whole pass. A walk runs while x has not
// passed its end, judged by the sign of the step, so a walk against that direction takes no sample.
// Every walk ends: a walk that would take far more samples than its width asks for (the additions
// no longer move x) or a pass that would take far more than a drawing has stops with TooManySamples.
// The x of a walk do not depend on the values, so they are evaluated a batch at a time and then
// visited in order; a visit that stops the walk makes the rest of its batch unused.
class Walker {
  public:
    explicit Walker(double step) : m_step(step) {}

    PlotStop Walk(double from, double to, const Sampler* formula, const SampleVisit& visit) {
        if (!std::isfinite(from) || !std::isfinite(to)) return PlotStop::Overflow;
        const double expected = (to - from) / m_step;
        const double limit = expected >= 0.0 && expected < kMaxSamplesPerPass
                                 ? 2.0 * std::floor(expected) + 16.0
                                 : double{kMaxSamplesPerPass};
        const bool upwards = m_step >= 0.0;
        int count = 0;
        double x = from;
        bool more = upwards ? x <= to : x >= to;
        PlotStop ending = PlotStop::Complete;
        while (more) {
            m_xs.clear();
            while (more && m_xs.size() < kBatch) {
                if (++count > limit || ++m_total > kMaxSamplesPerPass) {
                    ending = PlotStop::TooManySamples;
                    more = false;
                    break;
                }
                m_xs.push_back(x);
                x += m_step;
                more = upwards ? x <= to : x >= to;
            }
            m_ys.resize(m_xs.size());
            if (formula != nullptr && !m_xs.empty()) formula->EvaluateMany(m_xs, m_ys);
            for (std::size_t i = 0; i < m_xs.size(); ++i) {
                const PlotStop stop = visit(m_xs[i], formula != nullptr ? &m_ys[i] : nullptr);
                if (stop != PlotStop::Complete) return stop;
            }
        }
        return ending;
    }

  private:
    static constexpr std::size_t kBatch = 512;
    double m_step;
    int m_total = 0;
    std::vector<double> m_xs;
    std::vector<Evaluation> m_ys;
};

// The walks of one pass, in drawing order.
using PassPlan = std::function<PlotStop(Walker& walker, const SampleVisit& visit)>;

Drawing Stopped(Drawing drawing, PlotStop stop) {
    drawing.stop = stop;
    drawing.message = std::string(PlotStopMessage(stop));
    return drawing;
}

bool Finite(const PlotScale& s) {
    return std::isfinite(s.left) && std::isfinite(s.top) && std::isfinite(s.right) &&
           std::isfinite(s.bottom) && std::isfinite(s.right - s.left) && std::isfinite(s.top - s.bottom);
}

std::string EndLabel(double value) {
    return FormatShortNumber(value) + " ";
}

// The structure all three procedures share: range pass, scale, axes, drawing pass, labels.
Drawing Draw(double xs, double xe, double rangeStep, double drawStep, const PassPlan& plan) {
    Drawing drawing;
    if (!std::isfinite(xs) || !std::isfinite(xe) || !std::isfinite(rangeStep) || !std::isfinite(drawStep)) {
        return Stopped(std::move(drawing), PlotStop::Overflow);
    }
    if (rangeStep == 0.0 || drawStep == 0.0) return Stopped(std::move(drawing), PlotStop::EmptyInterval);

    Walker range(rangeStep);
    PlotStop stop = plan(range, [&drawing](double, const Evaluation* y) {
        if (y == nullptr) return PlotStop::IndexOutside;
        ++drawing.rangeSamples;
        if (y->Faulty()) return PlotStop::FaultyFormula;
        if (y->value > drawing.maxY) drawing.maxY = y->value;
        if (y->value < drawing.minY) drawing.minY = y->value;
        return PlotStop::Complete;
    });
    if (stop != PlotStop::Complete) return Stopped(std::move(drawing), stop);

    const PlotScale scale = ScaleFor(drawing.maxY, drawing.minY, xs, xe);
    if (!Finite(scale)) return Stopped(std::move(drawing), PlotStop::Overflow);
    if (scale.top == scale.bottom) return Stopped(std::move(drawing), PlotStop::ZeroHeight);
    drawing.scale = scale;
    drawing.axes = {{{0.0, scale.top}, {0.0, scale.bottom}}, {{scale.left, 0.0}, {scale.right, 0.0}}};

    // The point is set before its step count is judged: a faulty sample leaves its point drawn.
    Walker draw(drawStep);
    stop = plan(draw, [&drawing](double x, const Evaluation* y) {
        if (y == nullptr) return PlotStop::IndexOutside;
        if (!std::isfinite(y->value)) return PlotStop::Overflow;
        drawing.points.push_back({x, y->value});
        return y->Faulty() ? PlotStop::FaultyFormula : PlotStop::Complete;
    });
    if (stop != PlotStop::Complete) return Stopped(std::move(drawing), stop);

    drawing.labels.push_back({EndLabel(0.0), 0.0, 0.0});
    drawing.labels.push_back({std::string(kYAxisLabel), 0.0, scale.top - scale.top / 25});
    drawing.labels.push_back({std::string(kXAxisLabel), scale.right - scale.right / 20, 0.0});
    drawing.labels.push_back({EndLabel(xs), xs, 0.0});
    drawing.labels.push_back({EndLabel(xe), xe, 0.0});
    if (drawing.maxY > 0) {
        drawing.labels.push_back(
            {std::string(kMaxLabelPrefix) + FormatNumber(drawing.maxY), 0.0, drawing.maxY});
    }
    if (drawing.minY < 0) {
        drawing.labels.push_back(
            {std::string(kMinLabelPrefix) + FormatNumber(drawing.minY), 0.0, drawing.minY});
    }
    return drawing;
}

// From this many pieces on, those without a program are normalised and compiled before the drawing,
// on several threads: every piece takes a sample (a spline of 32 767 pieces compiles them all), and
// the pieces are independent of each other.
constexpr std::size_t kPiecesCompiledAhead = 512;

// The programs of the pieces without one (the given ones kept), their texts normalised in place.
std::vector<std::shared_ptr<const CompiledFormula>> CompiledAhead(
    std::vector<std::string>& pieces, std::vector<std::shared_ptr<const CompiledFormula>> compiled) {
    compiled.resize(pieces.size());
    const auto compile = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            if (compiled[k]) continue;
            NormaliseFormula(pieces[k]);
            compiled[k] = std::make_shared<const CompiledFormula>(pieces[k]);
        }
    };
    RunInShares(pieces.size(), 256, 8, compile);  // some hundreds of short texts a thread
    return compiled;
}

// The pieces normalised in place and made ready for sampling, by index; a piece with a program takes
// its canonical text from it.
class PieceSet {
  public:
    explicit PieceSet(BoundedArray<std::string>& pieces,
                      std::vector<std::shared_ptr<const CompiledFormula>> compiled)
        : m_lower(pieces.Lower()) {
        if (pieces.Values().size() >= kPiecesCompiledAhead) {
            compiled = CompiledAhead(pieces.Values(), std::move(compiled));
        }
        m_samplers.reserve(pieces.Values().size());
        for (std::size_t k = 0; k < pieces.Values().size(); ++k) {
            std::string& piece = pieces.Values()[k];
            const std::shared_ptr<const CompiledFormula> program =
                k < compiled.size() ? compiled[k] : nullptr;
            if (program) {
                piece = program->Canonical();
            } else {
                NormaliseFormula(piece);
            }
            m_samplers.emplace_back(piece, program);
        }
    }

    const Sampler* Find(int k) const {
        if (k < m_lower || k - m_lower >= static_cast<int>(m_samplers.size())) return nullptr;
        return &m_samplers[static_cast<std::size_t>(k - m_lower)];
    }

  private:
    int m_lower;
    std::vector<Sampler> m_samplers;
};

bool HasIndex(const BoundedArray<double>& nodes, int k) {
    return !nodes.Empty() && k >= nodes.Lower() && k <= nodes.Upper();
}

// Pieces and parabolic pieces: one fine step for the whole drawing; piece k covers the nodes
// k - spanBefore .. k + spanAfter.
Drawing DrawPieces(PlotRequest& request, int firstPiece, int lastPiece, int spanBefore, int spanAfter) {
    const BoundedArray<double>& nodes = request.Nodes;
    const PieceSet pieces(request.Pieces, request.CompiledPieces);
    const double xs = nodes.At(nodes.Lower());
    const double xe = nodes.At(nodes.Upper());
    const double h = ((xe - xs) / 100) / 4;
    const PassPlan plan = [&](Walker& walker, const SampleVisit& visit) {
        for (int k = firstPiece; k <= lastPiece; ++k) {
            if (!HasIndex(nodes, k - spanBefore) || !HasIndex(nodes, k + spanAfter)) {
                return PlotStop::IndexOutside;
            }
            const Sampler* piece = pieces.Find(k);
            const PlotStop stop =
                walker.Walk(nodes.At(k - spanBefore), nodes.At(k + spanAfter), piece, visit);
            if (stop != PlotStop::Complete) return stop;
        }
        return PlotStop::Complete;
    };
    return Draw(xs, xe, h, h, plan);
}

bool LacksBounds(const PlotRequest& request) {
    return request.Nodes.Empty() || request.Pieces.Empty();
}

void ResetWhenComplete(PlotRequest& request, const Drawing& drawing) {
    if (drawing.Complete()) request.Mode = PlotMode::None;
}

}  // namespace

std::string_view PlotStopMessage(PlotStop stop) {
    switch (stop) {
        case PlotStop::Complete:
            return {};
        case PlotStop::FaultyFormula:
            return texts::kFaultyFormula;
        case PlotStop::EmptyInterval:
            return "画图区间的起点与终点相同，无法画图！";
        case PlotStop::ZeroHeight:
            return "函数值全为零，图形没有高度，无法画图！";
        case PlotStop::Overflow:
            return "数值太大或没有意义，超出了画图的范围！";
        case PlotStop::IndexOutside:
            return "节点或分段函数的下标超出范围，无法画图！";
        case PlotStop::TooManySamples:
            return "画图的取样点太多，无法画图！";
    }
    return {};
}

PlotScale ScaleFor(double maxY, double minY, double xStart, double xEnd) {
    PlotScale s;
    s.top = maxY > 0 ? (maxY + std::abs(minY)) * 1.2 : std::abs(maxY - minY) / 10;
    s.bottom = minY < 0 ? (minY - std::abs(maxY)) * 1.2 : std::abs(maxY - minY) / -10;
    s.right = xEnd > 0 ? (xEnd + std::abs(xStart)) * 1.2 : std::abs(xEnd - xStart) / 10;
    // Twice the start itself, not the magnitude of the end as in the bottom rule.
    s.left = xStart < 0 ? (xStart - std::abs(xStart)) * 1.2 : std::abs(xEnd - xStart) / -10;
    return s;
}

Drawing PlotFormula(PlotRequest& request) {
    const FpFlagsGuard flags;
    std::string canonical;
    if (!request.Compiled) {
        canonical = request.Formula;
        NormaliseFormula(canonical);
    }
    const Sampler formula(canonical, request.Compiled);
    const double xs = request.XStart;
    const double xe = request.XEnd;
    const double h = (xe - xs) / 100;
    const PassPlan plan = [&](Walker& walker, const SampleVisit& visit) {
        return walker.Walk(xs, xe, &formula, visit);
    };
    Drawing drawing = Draw(xs, xe, h, h / 4, plan);
    ResetWhenComplete(request, drawing);
    return drawing;
}

Drawing PlotPieces(PlotRequest& request) {
    const FpFlagsGuard flags;
    if (LacksBounds(request)) return Stopped({}, PlotStop::IndexOutside);
    Drawing drawing = DrawPieces(request, request.Nodes.Lower() + 1, request.Nodes.Upper(), 1, 0);
    ResetWhenComplete(request, drawing);
    return drawing;
}

Drawing PlotParabolicPieces(PlotRequest& request) {
    const FpFlagsGuard flags;
    if (LacksBounds(request)) return Stopped({}, PlotStop::IndexOutside);
    Drawing drawing = DrawPieces(request, request.Pieces.Lower(), request.Pieces.Upper(), 1, 1);
    ResetWhenComplete(request, drawing);
    return drawing;
}

std::optional<Drawing> DrawPlotRequest(PlotRequest& request) {
    switch (request.Mode) {
        case PlotMode::Formula:
            return PlotFormula(request);
        case PlotMode::Pieces:
            return PlotPieces(request);
        case PlotMode::ParabolicPieces:
            return PlotParabolicPieces(request);
        case PlotMode::None:
            break;
    }
    return std::nullopt;  // None, or a value no mode has
}

}  // namespace korvane
