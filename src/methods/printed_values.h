#pragma once
// The values of the result formulas the methods print, computed from the numbers they print instead
// of from their text: every number as the evaluator reads it back (PrintedValue), x as the evaluator
// reads x (PrintedValue too), and the operations that the evaluator's reduction of the printed text
// performs, in its order. The reduction is left-associative for + - * /, binds ^ tighter than * and
// /, and computes ^ as PowerUnguarded; a sign folded into its neighbour ("+-" to "-", "--" to "+")
// changes no value, as a + (-b) = a - b and (-a) * b = -(a * b) exactly. So these values are the
// evaluator's bit for bit (the tests compare them with the compiled text), and the accuracy check
// and the evaluation at one x cost a small part of the run, where reading and compiling a long
// formula costs more than the run itself.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace korvane {

struct RunResult;

// The values of a result's printed formulas: piece (from 0; a single formula is piece 0) of the
// result at each x of xs, given as the evaluator reads them (PrintedValue), into out (out.size() ==
// xs.size()), at most kPrintedLanes x a call; false when the piece's values cannot come from its
// numbers (its text is read instead). The result passed is the one whose pieces they are: what the
// pieces print from its table is read there, not copied. Pure.
// The evaluation may raise floating-point flags: the caller keeps its own (FpFlagsGuard) around its
// loop, once.
inline constexpr std::size_t kPrintedLanes = 8;
using PrintedValues = std::function<bool(const RunResult& result, std::size_t piece,
                                         std::span<const double> xs, std::span<double> out)>;

// Whether every number is finite as printed.
bool AllFinite(std::span<const double> printed);

// A sum of terms written c*(x-n(a))*(x-n(b))*..., the terms joined by "+": the Lagrange form, whose
// term for node i takes the factors of every other node, and Newton's forms, whose k-th term takes
// the factors of the first k nodes (the first term, k = 0, is its coefficient alone). Given the
// numbers as computed; keeps them as printed.
class ProductForm {
  public:
    enum class Factors { AllBut, Leading };

    // nodes: the n(j) in the order the factors write them.
    ProductForm(Factors factors, std::span<const double> nodes);

    // Appends the term c * the factors of every node but node `index` (AllBut), or of the first
    // `index` nodes (Leading).
    void AddTerm(double coefficient, std::size_t index);

    bool Readable() const;

    // The printed sum at up to kPrintedLanes x.
    void Values(std::span<const double> xs, std::span<double> out) const;

  private:
    Factors m_factors;
    std::vector<double> m_nodes;
    std::vector<std::pair<double, std::size_t>> m_terms;
};

// The Hermite form through two or more nodes: y(i)*(1-2*(x-n(i))*(S(i)))*(B(i))^2 for every node,
// then +y'(i)*(x-n(i))*(B(i))^2 for every node, with B(i) = (x-n(0))*...*(x-n(m))/(A(i)) over the
// other nodes. Given the numbers as computed; keeps them as printed.
class HermiteForm {
  public:
    HermiteForm(std::span<const double> nodes, std::span<const double> values,
                std::span<const double> slopeSums, std::span<const double> denominators,
                std::span<const double> derivatives);

    void Values(std::span<const double> xs, std::span<double> out) const;
    bool Readable() const;

  private:
    std::vector<double> m_nodes, m_values, m_slopeSums, m_denominators, m_derivatives;
};

// The polynomial a(0)+a(1)*x^1+...+a(m)*x^m. Given the coefficients as computed; keeps them as printed.
class PowerForm {
  public:
    explicit PowerForm(std::span<const double> coefficients);

    void Values(std::span<const double> xs, std::span<double> out) const;
    bool Readable() const { return AllFinite(m_coefficients); }

  private:
    std::vector<double> m_coefficients;
};

// The values of a single formula of one of these forms, for the check and the evaluation; none (the
// text is read) when the form printed a number that is not finite, which the text writes as a word.
template <class Form>
PrintedValues PrintedValuesOf(Form form) {
    if (!form.Readable()) return {};
    return [form = std::make_shared<const Form>(std::move(form))](
               const RunResult&, std::size_t, std::span<const double> xs, std::span<double> out) {
        form->Values(xs, out);
        return true;
    };
}

// A Lagrange-form piece of the piecewise methods, c(0)*(x-n(1))+c(1)*(x-n(0)) or
// c(0)*(x-n(1))*(x-n(2))+c(1)*(x-n(0))*(x-n(2))+c(2)*(x-n(0))*(x-n(1)), given its nodes and
// coefficients as printed and x as read: ProductForm's value without its storage.
double SmallLagrangeValue(std::span<const double> nodes, std::span<const double> coefficients, double x);

// A cubic spline piece between the nodes a and b: the numbers it prints (h only in the Hermite form)
// and its two forms, given the numbers as printed and x as read.
struct CubicPieceNumbers {
    double a, b, h;
    std::array<double, 4> c;
};
// The numbers as printed (a and b left as they are when the caller has put them as printed already);
// false when one is not finite. May raise floating-point flags.
bool ToPrinted(CubicPieceNumbers& numbers, bool nodesPrinted = false);
// c0*(x-b)^2*(h+2*(x-a))+c1*(x-a)^2*(h+2*(b-x))+c2*(x-b)^2*(x-a)+c3*(x-a)^2*(x-b)
double HermiteCubicValue(const CubicPieceNumbers& printed, double x);
// c0*(b-x)^3+c1*(x-a)^3+c2*(b-x)+c3*(x-a)
double MomentCubicValue(const CubicPieceNumbers& printed, double x);

// a ^ b as the evaluator computes it, with the results pow gives exactly decided without it: for
// b > 0 pow(+-0, b) is +-0 for an odd integer b and +0 otherwise, and a ^ 1 is a.
double PrintedPower(double a, double b);

}  // namespace korvane
