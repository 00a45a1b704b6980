#!/usr/bin/env python3
"""Writes analysis_reference.h: exact values, derivatives, integrals and residuals of printed results.

Each result is given as the method printed it. Every printed number is taken as the exact decimal it
shows, every node and query x as the double it reads as; the formulas are expanded into polynomials
with rational coefficients, so values, derivatives and integrals are exact and rounded to double only
at the end. Beside each quantity goes the sum of the magnitudes of the terms it adds up (every term of
the expanded product rule; for an integral the integral of that sum), the scale of the error bound.
Run from this folder:
    python3 analysis_reference.py > analysis_reference.h && clang-format -i analysis_reference.h
"""
from fractions import Fraction
import re

TOKEN = re.compile(r'\s*(?:(\d+\.?\d*(?:E[+-]?\d+)?|\.\d+(?:E[+-]?\d+)?)|(.))')


class Poly:
    """A polynomial in x with rational coefficients, c[k] belonging to x^k."""

    def __init__(self, c):
        self.c = list(c)
        while len(self.c) > 1 and self.c[-1] == 0:
            self.c.pop()

    def __add__(self, o):
        n = max(len(self.c), len(o.c))
        return Poly([(self.c[k] if k < len(self.c) else 0) + (o.c[k] if k < len(o.c) else 0) for k in range(n)])

    def __neg__(self):
        return Poly([-v for v in self.c])

    def __sub__(self, o):
        return self + (-o)

    def __mul__(self, o):
        r = [Fraction(0)] * (len(self.c) + len(o.c) - 1)
        for i, a in enumerate(self.c):
            for j, b in enumerate(o.c):
                r[i + j] += a * b
        return Poly(r)

    def derivative(self):
        return Poly([k * self.c[k] for k in range(1, len(self.c))] or [Fraction(0)])

    def antiderivative(self):
        return Poly([Fraction(0)] + [self.c[k] / (k + 1) for k in range(len(self.c))])

    def __call__(self, x):
        r = Fraction(0)
        for v in reversed(self.c):
            r = r * x + v
        return r


class Magnitude:
    """Bounds |f|, |f'|, |f''| by the sum of the magnitudes of the terms each adds up, at one x."""

    def __init__(self, v, d1, d2):
        self.v, self.d1, self.d2 = v, d1, d2

    def __add__(self, o):
        return Magnitude(self.v + o.v, self.d1 + o.d1, self.d2 + o.d2)

    def __mul__(self, o):
        return Magnitude(self.v * o.v, self.d1 * o.v + self.v * o.d1,
                         self.d2 * o.v + 2 * self.d1 * o.d1 + self.v * o.d2)


class Parser:
    """The printed formula syntax: numbers, x, + - * / ^ and parentheses, with powers binding tightest."""

    def __init__(self, text, x=None):
        self.tokens = [(m.group(1), m.group(2)) for m in TOKEN.finditer(text.strip()) if m.group(0).strip()]
        self.i = 0
        self.x = x  # None: build the polynomial; a Fraction: the magnitudes at that x

    def peek(self):
        return self.tokens[self.i][1] if self.i < len(self.tokens) else None

    def take(self):
        self.i += 1
        return self.tokens[self.i - 1]

    def constant(self, v):
        return Poly([v]) if self.x is None else Magnitude(abs(v), Fraction(0), Fraction(0))

    def expression(self):
        value = self.term()
        while self.peek() in ('+', '-'):
            sign = self.take()[1]
            right = self.term()
            value = (value + right if sign == '+' else value - right) if self.x is None else value + right
        return value

    def term(self):
        value = self.unary()
        while self.peek() in ('*', '/'):
            op = self.take()[1]
            right = self.unary()
            if op == '*':
                value = value * right
            else:
                d = right.c[0] if self.x is None else None
                if self.x is None:
                    assert len(right.c) == 1
                    value = value * Poly([1 / d])
                else:
                    value = value * Magnitude(1 / right.v, Fraction(0), Fraction(0))
        return value

    def unary(self):
        if self.peek() == '-':
            self.take()
            value = self.unary()
            return -value if self.x is None else value
        if self.peek() == '+':
            self.take()
        return self.power()

    def power(self):
        base = self.primary()
        if self.peek() == '^':
            self.take()
            exponent = self.unary()
            n = int(exponent.c[0]) if self.x is None else int(exponent.v)
            result = self.constant(Fraction(1))
            for _ in range(n):
                result = result * base
            return result
        return base

    def primary(self):
        number, symbol = self.take()
        if number is not None:
            return self.constant(Fraction(number))
        if symbol == 'x':
            return Poly([Fraction(0), Fraction(1)]) if self.x is None else Magnitude(abs(self.x), Fraction(1),
                                                                                      Fraction(0))
        assert symbol == '(', symbol
        value = self.expression()
        assert self.take()[1] == ')'
        return value


def polynomial(formula):
    return Parser(formula).expression()


def magnitude(formula, x):
    return Parser(formula, x).expression()


def exact(text):
    return Fraction(float(text))


def piece_at(pieces, x):
    """The last piece whose interval holds x, else the last of the nearest."""
    held = [k for k, (_, a, b, _) in enumerate(pieces) if min(a, b) <= x <= max(a, b)]
    if held:
        return held[-1]
    distance = [min(a, b) - x if x < min(a, b) else x - max(a, b) for _, a, b, _ in pieces]
    return max(k for k in range(len(pieces)) if distance[k] == min(distance))


def integral(case, a, b):
    """The exact integral from a to b and the integral of the magnitudes (midpoint sums, a bound)."""
    pieces = case['pieces']
    lo, hi = min(a, b), max(a, b)
    ends = {lo, hi}
    if case['shape'] != 'Single':
        ends |= {e for _, f, t, _ in pieces for e in (f, t) if lo < e < hi}
    ends = sorted(ends)
    value, scale = Fraction(0), 0.0
    for p, q in zip(ends, ends[1:]):
        k = piece_at(pieces, (p + q) / 2) if case['shape'] != 'Single' else 0
        formula = pieces[k][0]
        antiderivative = polynomial(formula).antiderivative()
        value += antiderivative(q) - antiderivative(p)
        steps = 64
        scale += sum(float(magnitude(formula, p + (q - p) * (2 * i + 1) / (2 * steps)).v)
                     for i in range(steps)) * float(q - p) / steps
    return (value if a <= b else -value), scale


def node_pieces(xs, formulas, shape, degree):
    if shape == 'Single':
        return [(formulas[0], xs[0], xs[-1], degree)]
    span = 1 if shape == 'Pieces' else 2
    return [(f, xs[k], xs[k + span], degree) for k, f in enumerate(formulas)]


CASES = [
    ('lagrange through three nodes', 'lagrange', 'Single', '1 2 3', '1 4 9', 2,
     ['0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)'],
     ['2.5', '0', '1', '3.7'], [('1', '3'), ('3', '1'), ('0', '4'), ('2', '2')]),
    ('lagrange through five uneven nodes', 'lagrange', 'Single', '0 0.5 1.3 2 3.1', '1 0.8 -0.3 0.25 2', 4,
     ['0.248138957816377*(x-0.5)*(x-1.3)*(x-2)*(x-3.1)-0.512820512820513*(x-0)*(x-1.3)*(x-2)*(x-3.1)'
      '-0.228937728937729*(x-0)*(x-0.5)*(x-2)*(x-3.1)-0.108225108225108*(x-0)*(x-0.5)*(x-1.3)*(x-3.1)'
      '+0.125322705967867*(x-0)*(x-0.5)*(x-1.3)*(x-2)'],
     ['0.7', '1.3', '4', '-0.25'], [('0', '3.1'), ('-1', '2'), ('3.1', '0.5')]),
    ('newton through five uneven nodes', 'newton', 'Single', '0 0.5 1.3 2 3.1', '1 0.8 -0.3 0.25 2', 4,
     ['1-0.4*(x-0)-0.75*(x-0)*(x-0.5)+1.0952380952381*(x-0)*(x-0.5)*(x-1.3)'
      '-0.476521686199106*(x-0)*(x-0.5)*(x-1.3)*(x-2)'],
     ['0.7', '2.9', '-1.5'], [('0', '3.1'), ('0.3', '0.4')]),
    ('hermite through four nodes', 'hermite', 'Single', '1 2 3 4', '1 4 9 17', 7,
     ['1*(1-2*(x-1)*(-1.83333333333333))*((x-2)*(x-3)*(x-4)/(-6))^2+4*(1-2*(x-2)*(-0.5))*((x-1)*(x-3)*(x-4)/(2))^2'
      '+9*(1-2*(x-3)*(0.5))*((x-1)*(x-2)*(x-4)/(-2))^2+17*(1-2*(x-4)*(1.83333333333333))*((x-1)*(x-2)*(x-3)/(6))^2'
      '+2*(x-1)*((x-2)*(x-3)*(x-4)/(-6))^2+4*(x-2)*((x-1)*(x-3)*(x-4)/(2))^2+6*(x-3)*((x-1)*(x-2)*(x-4)/(-2))^2'
      '+8*(x-4)*((x-1)*(x-2)*(x-3)/(6))^2    '],
     ['2.5', '1', '4.25'], [('1', '4'), ('1.5', '3.25')]),
    ('spline in slope form', 'spline-slopes-d1', 'Pieces', '0 1 2 3', '1 2 0 3', 3,
     ['1*(x-1)^2*(1+2*(x-0))+2*(x-0)^2*(1+2*(1-x))+0*(x-1)^2*(x-0)-0.933333333333333*(x-0)^2*(x-1)',
      '2*(x-2)^2*(1+2*(x-1))+0*(x-1)^2*(1+2*(2-x))-0.933333333333333*(x-2)^2*(x-1)+0.733333333333333*(x-1)^2*(x-2)',
      '0*(x-3)^2*(1+2*(x-2))+3*(x-2)^2*(1+2*(3-x))+0.733333333333333*(x-3)^2*(x-2)+1*(x-2)^2*(x-3)'],
     ['0.5', '1', '2', '2.75', '3', '-0.5', '3.5'], [('0', '3'), ('0.5', '2.5'), ('-1', '4'), ('2.5', '0.25')]),
    ('spline in moment form', 'spline-moments-d2', 'Pieces', '0 1 2 3 4', '1 2 0 3 5', 3,
     ['0*(1-x)^3-1.18154761904762*(x-0)^3+1*(1-x)+3.18154761904762*(x-0)',
      '-1.18154761904762*(2-x)^3+1.72619047619048*(x-1)^3+3.18154761904762*(2-x)-1.72619047619048*(x-1)',
      '1.72619047619048*(3-x)^3-0.723214285714286*(x-2)^3-1.72619047619048*(3-x)+3.72321428571429*(x-2)',
      '-0.723214285714286*(4-x)^3+0.166666666666667*(x-3)^3+3.72321428571429*(4-x)+4.83333333333333*(x-3)'],
     ['0.3', '1.5', '3', '4'], [('0', '4'), ('1.25', '3.5')]),
    ('piecewise linear', 'piecewise-linear', 'Pieces', '0 1 2.5 4', '1 3 2 -1', 1,
     ['-1*(x-1)+3*(x-0)', '-2*(x-2.5)+1.33333333333333*(x-1)', '-1.33333333333333*(x-4)-0.666666666666667*(x-2.5)'],
     ['0.2', '1', '2.5', '3', '5'], [('0', '4'), ('0.5', '3'), ('4', '-1')]),
    ('piecewise parabolic', 'piecewise-parabola', 'ParabolicPieces', '0 1 2 3 4', '1 2 0 3 5', 2,
     ['0.5*(x-1)*(x-2)-2*(x-0)*(x-2)+0*(x-0)*(x-1)', '1*(x-2)*(x-3)+0*(x-1)*(x-3)+1.5*(x-1)*(x-2)',
      '0*(x-3)*(x-4)-3*(x-2)*(x-4)+2.5*(x-2)*(x-3)'],
     ['0.5', '1.5', '2', '2.5', '3.5', '4'], [('0', '4'), ('1.5', '2.5')]),
    ('least squares cubic', 'least-squares', 'Single', '0 1 2 3 4 5', '1 2 0 3 5 4.5', 3,
     [' 1.41269841269841-1.88227513227513*x^1+1.2281746031746*x^2-0.143518518518519*x^3'],
     ['2.5', '6'], [('0', '5')]),
]


def cpp(v):
    return repr(float(v))


def main():
    print('#pragma once')
    print('// Exact values, derivatives, integrals and residuals of printed results, computed in rational')
    print('// arithmetic by analysis_reference.py and rounded to double once; each with the sum of the')
    print('// magnitudes of the terms it adds up.')
    print()
    print('#include <vector>')
    print()
    print('#include "methods/run_result.h"')
    print()
    print('namespace korvane::reference {')
    print()
    print('struct ReferencePiece { const char* formula; double from; double to; int degree; };')
    print('struct ReferencePoint { double x; double value; double d1; double d2; double valueScale;')
    print('    double d1Scale; double d2Scale; int piece; bool outside; };  // piece 0: a single formula')
    print('struct ReferenceIntegral { double from; double to; double value; double scale; bool outside; };')
    print('struct ReferenceResidual { double value; double residual; double scale; };')
    print('struct AnalysisCase {')
    print('    const char* name;')
    print('    const char* method;')
    print('    ResultShape shape;')
    print('    std::vector<double> x;')
    print('    std::vector<double> y;')
    print('    std::vector<ReferencePiece> pieces;')
    print('    std::vector<ReferencePoint> points;')
    print('    std::vector<ReferenceIntegral> integrals;')
    print('    std::vector<ReferenceResidual> residuals;  // one per node')
    print('};')
    print()
    print('inline const AnalysisCase kAnalysisCases[] = {')
    for name, method, shape, xs_text, ys_text, degree, formulas, at, integrals in CASES:
        xs = [exact(v) for v in xs_text.split()]
        ys = [exact(v) for v in ys_text.split()]
        pieces = node_pieces(xs, formulas, shape, degree)
        case = {'shape': shape, 'pieces': pieces}
        lo, hi = min(xs), max(xs)
        print('    {"%s", "%s", ResultShape::%s,' % (name, method, shape))
        print('     {%s},' % ', '.join(cpp(v) for v in xs))
        print('     {%s},' % ', '.join(cpp(v) for v in ys))
        print('     {%s},' % ', '.join('{"%s", %s, %s, %d}' % (f, cpp(a), cpp(b), d) for f, a, b, d in pieces))
        points = []
        for text in at:
            x = exact(text)
            k = piece_at(pieces, x) if shape != 'Single' else 0
            p = polynomial(pieces[k][0])
            m = magnitude(pieces[k][0], x)
            points.append('{%s, %s, %s, %s, %s, %s, %s, %d, %s}' % (
                cpp(x), cpp(p(x)), cpp(p.derivative()(x)), cpp(p.derivative().derivative()(x)), cpp(m.v),
                cpp(m.d1), cpp(m.d2), k + 1 if shape != 'Single' else 0, 'true' if not lo <= x <= hi else 'false'))
        print('     {%s},' % ', '.join(points))
        rows = []
        for a_text, b_text in integrals:
            a, b = exact(a_text), exact(b_text)
            value, scale = integral(case, a, b)
            outside = not (lo <= a <= hi and lo <= b <= hi)
            rows.append('{%s, %s, %s, %s, %s}' % (cpp(a), cpp(b), cpp(value), repr(scale),
                                                  'true' if outside else 'false'))
        print('     {%s},' % ', '.join(rows))
        residuals = []
        for x, y in zip(xs, ys):
            k = piece_at(pieces, x) if shape != 'Single' else 0
            value = polynomial(pieces[k][0])(x)
            residuals.append('{%s, %s, %s}' % (cpp(value), cpp(y - value),
                                                cpp(magnitude(pieces[k][0], x).v + abs(y))))
        print('     {%s}},' % ', '.join(residuals))
    print('};')
    print()
    print('}  // namespace korvane::reference')


if __name__ == '__main__':
    main()
