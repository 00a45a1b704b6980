#include "methods/printed_values.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formula/evaluator.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"

namespace korvane {

namespace {

using Lanes = std::array<double, kPrintedLanes>;

std::vector<double> AsPrinted(std::span<const double> values) {
    std::vector<double> printed(values.size());
    std::transform(values.begin(), values.end(), printed.begin(), PrintedValue);
    return printed;
}

// The x of a call in all lanes, the unused ones 0.
Lanes LanesOf(std::span<const double> xs) {
    Lanes x{};
    std::copy_n(xs.begin(), std::min(xs.size(), kPrintedLanes), x.begin());
    return x;
}

void Store(const Lanes& values, std::span<double> out) {
    std::copy_n(values.begin(), std::min(out.size(), kPrintedLanes), out.begin());
}

// x - n(j) for every node, each formed once: wherever the text repeats an operation on the same
// operands, the evaluator gets the same value.
std::vector<Lanes> Differences(const Lanes& x, const std::vector<double>& nodes) {
    std::vector<Lanes> d(nodes.size());
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        for (std::size_t k = 0; k < kPrintedLanes; ++k) {
            d[j][k] = x[k] - nodes[j];
        }
    }
    return d;
}

void MultiplyBy(Lanes& product, const Lanes& factor) {
    for (std::size_t k = 0; k < kPrintedLanes; ++k) {
        product[k] *= factor[k];
    }
}

// The terms of a sum joined by "+": the first is the sum so far, each later one is added to it.
void AddToSum(Lanes& sum, const Lanes& term, bool first) {
    for (std::size_t k = 0; k < kPrintedLanes; ++k) {
        sum[k] = first ? term[k] : sum[k] + term[k];
    }
}

}  // namespace

bool AllFinite(std::span<const double> printed) {
    return std::all_of(printed.begin(), printed.end(), [](double v) { return std::isfinite(v); });
}

double PrintedPower(double a, double b) {
    if (a == 0 && b > 0) return std::fmod(b, 2.0) == 1.0 ? a : 0.0;
    // pow's error is below one unit in the last place, so a result that is a double, as a ^ 1 is,
    // comes out exactly (the tests hold the library to it).
    if (b == 1 && std::isfinite(a)) return a;
    return PowerUnguarded(a, b);
}

ProductForm::ProductForm(Factors factors, std::span<const double> nodes)
    : m_factors(factors), m_nodes(AsPrinted(nodes)) {}

void ProductForm::AddTerm(double coefficient, std::size_t index) {
    m_terms.emplace_back(PrintedValue(coefficient), index);
}

bool ProductForm::Readable() const {
    return !m_terms.empty() && AllFinite(m_nodes) &&
           std::all_of(m_terms.begin(), m_terms.end(), [](const auto& t) { return std::isfinite(t.first); });
}

void ProductForm::Values(std::span<const double> xs, std::span<double> out) const {
    const std::vector<Lanes> d = Differences(LanesOf(xs), m_nodes);
    Lanes sum{};
    bool first = true;
    for (const auto& [coefficient, index] : m_terms) {
        Lanes term;
        term.fill(coefficient);
        const std::size_t before = std::min(index, d.size());
        for (std::size_t j = 0; j < before; ++j) {
            MultiplyBy(term, d[j]);
        }
        if (m_factors == Factors::AllBut) {
            for (std::size_t j = before + 1; j < d.size(); ++j) {
                MultiplyBy(term, d[j]);
            }
        }
        AddToSum(sum, term, first);
        first = false;
    }
    Store(sum, out);
}

HermiteForm::HermiteForm(std::span<const double> nodes, std::span<const double> values,
                         std::span<const double> slopeSums, std::span<const double> denominators,
                         std::span<const double> derivatives)
    : m_nodes(AsPrinted(nodes)),
      m_values(AsPrinted(values)),
      m_slopeSums(AsPrinted(slopeSums)),
      m_denominators(AsPrinted(denominators)),
      m_derivatives(AsPrinted(derivatives)) {}

bool HermiteForm::Readable() const {
    return m_nodes.size() > 1 && AllFinite(m_nodes) && AllFinite(m_values) && AllFinite(m_slopeSums) &&
           AllFinite(m_denominators) && AllFinite(m_derivatives);
}

void HermiteForm::Values(std::span<const double> xs, std::span<double> out) const {
    const std::vector<Lanes> d = Differences(LanesOf(xs), m_nodes);
    const std::size_t count = d.size();
    // (B(i))^2: the factors of the other nodes multiplied from the first, over A(i), squared. The
    // product of the factors before node i is that before node i - 1 times one more, so a basis starts
    // from that running product and multiplies only the factors after i: the same products in the
    // same order, half the work.
    std::vector<Lanes> squares(count);
    Lanes before = count > 0 ? d[0] : Lanes{};  // the factors before node i, for i >= 1
    for (std::size_t i = 0; i < count && count > 1; ++i) {
        Lanes basis = i == 0 ? d[1] : before;
        for (std::size_t j = i == 0 ? 2 : i + 1; j < count; ++j) {
            MultiplyBy(basis, d[j]);
        }
        if (i > 0) MultiplyBy(before, d[i]);
        for (std::size_t k = 0; k < kPrintedLanes; ++k) {
            squares[i][k] = k < xs.size() ? PrintedPower(basis[k] / m_denominators[i], 2.0) : 0.0;
        }
    }
    Lanes sum{};
    for (std::size_t i = 0; i < count; ++i) {
        Lanes term;
        for (std::size_t k = 0; k < kPrintedLanes; ++k) {
            term[k] = m_values[i] * (1.0 - 2.0 * d[i][k] * m_slopeSums[i]) * squares[i][k];
        }
        AddToSum(sum, term, i == 0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Lanes term;
        for (std::size_t k = 0; k < kPrintedLanes; ++k) {
            term[k] = m_derivatives[i] * d[i][k] * squares[i][k];
        }
        AddToSum(sum, term, false);
    }
    Store(sum, out);
}

double SmallLagrangeValue(std::span<const double> nodes, std::span<const double> coefficients, double x) {
    double sum = 0.0;
    for (std::size_t j = 0; j < coefficients.size(); ++j) {
        double term = coefficients[j];
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            if (k != j) term *= x - nodes[k];
        }
        sum = j == 0 ? term : sum + term;
    }
    return sum;
}

bool ToPrinted(CubicPieceNumbers& p, bool nodesPrinted) {
    if (!nodesPrinted) {
        p.a = PrintedValueUnguarded(p.a);
        p.b = PrintedValueUnguarded(p.b);
    }
    for (double* v : {&p.h, &p.c[0], &p.c[1], &p.c[2], &p.c[3]}) {
        *v = PrintedValueUnguarded(*v);
        if (!std::isfinite(*v)) return false;
    }
    return std::isfinite(p.a) && std::isfinite(p.b);
}

double HermiteCubicValue(const CubicPieceNumbers& p, double x) {
    const double left = x - p.a, right = x - p.b;
    const double rightSquared = PrintedPower(right, 2), leftSquared = PrintedPower(left, 2);
    return p.c[0] * rightSquared * (p.h + 2 * left) + p.c[1] * leftSquared * (p.h + 2 * (p.b - x)) +
           p.c[2] * rightSquared * left + p.c[3] * leftSquared * right;
}

double MomentCubicValue(const CubicPieceNumbers& p, double x) {
    return p.c[0] * PrintedPower(p.b - x, 3) + p.c[1] * PrintedPower(x - p.a, 3) + p.c[2] * (p.b - x) +
           p.c[3] * (x - p.a);
}

PowerForm::PowerForm(std::span<const double> coefficients) : m_coefficients(AsPrinted(coefficients)) {}

void PowerForm::Values(std::span<const double> xs, std::span<double> out) const {
    // Lane by lane: pow is the cost here, and no lane is computed that is not asked for.
    const std::size_t count = std::min({xs.size(), out.size(), kPrintedLanes});
    for (std::size_t k = 0; k < count; ++k) {
        double sum = m_coefficients.empty() ? 0.0 : m_coefficients[0];
        for (std::size_t power = 1; power < m_coefficients.size(); ++power) {
            sum = sum + m_coefficients[power] * PrintedPower(xs[k], static_cast<double>(power));
        }
        out[k] = sum;
    }
}

}  // namespace korvane
