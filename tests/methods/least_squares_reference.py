#!/usr/bin/env python3
"""Writes least_squares_reference.h: exact least-squares coefficients and fit statistics of small tables.

The points are the doubles the table texts read as; the normal equations are solved in exact rational
arithmetic, and each coefficient is rounded to the nearest double only at the end. The statistics are
exact rationals (sums of squares, the inverse of the normal matrix) up to their square roots, which are
taken in 40-digit decimal arithmetic.
Run from this folder:
    python3 least_squares_reference.py > least_squares_reference.h && clang-format -i least_squares_reference.h
"""
from decimal import Decimal, getcontext
from fractions import Fraction
import math


def normal_matrix(x, m):
    return [[sum(xi ** (r + c) for xi in x) for c in range(m + 1)] for r in range(m + 1)]


def gauss_jordan(a, p):
    """Reduces the augmented rows a (p columns of the matrix, then the right-hand sides) in place."""
    for col in range(p):
        pivot = next(r for r in range(col, p) if a[r][col] != 0)
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(p):
            if r != col and a[r][col] != 0:
                f = a[r][col] / a[col][col]
                a[r] = [u - f * w for u, w in zip(a[r], a[col])]


def exact_fit(xs, ys, m):
    x = [Fraction(float(v)) for v in xs]
    y = [Fraction(float(v)) for v in ys]
    p = m + 1
    a = [row + [sum(xi ** r * yi for xi, yi in zip(x, y))] for r, row in enumerate(normal_matrix(x, m))]
    gauss_jordan(a, p)
    return [a[k][p] / a[k][k] for k in range(p)]


def root(v):
    return Decimal(v.numerator) / Decimal(v.denominator) if v.denominator != 1 else Decimal(v.numerator)


def sqrt(v):
    return float(root(v).sqrt())


def exact_statistics(xs, ys, m):
    """n, df, SSE, rsd, R², adjusted R², F and the standard deviations of the coefficients."""
    x = [Fraction(float(v)) for v in xs]
    y = [Fraction(float(v)) for v in ys]
    n, p = len(x), m + 1
    a = exact_fit(xs, ys, m)
    sse = sum((yi - sum(ak * xi ** k for k, ak in enumerate(a))) ** 2 for xi, yi in zip(x, y))
    mean = sum(y) / n
    sst = sum((yi - mean) ** 2 for yi in y)
    df = n - p
    inverse = [row + [Fraction(int(r == c)) for c in range(p)] for r, row in enumerate(normal_matrix(x, m))]
    gauss_jordan(inverse, p)
    diagonal = [inverse[k][p + k] / inverse[k][k] for k in range(p)]
    variance = sse / df
    return {
        'n': n, 'df': df, 'sse': float(sse), 'rsd': sqrt(variance), 'r2': float(1 - sse / sst),
        'r2_adjusted': float(1 - (sse / df) / (sst / (n - 1))), 'f': float(((sst - sse) / m) / variance),
        'sd': [sqrt(variance * d) for d in diagonal],
    }


def decimal(v, digits=7):
    return format(v, '.%dg' % digits)


def main():
    getcontext().prec = 40
    tables = []
    years = [str(v) for v in range(2000, 2011)]
    yearly = '1 3 2 5 4 6 8 7 9 12 10'.split()
    for m in range(1, 6):
        tables.append(('yearly x, degree %d' % m, years, yearly, m))
    unit = [decimal(i / 20) for i in range(21)]
    wave = [decimal(math.exp(i / 20) * math.cos(3 * i / 20)) for i in range(21)]
    tables.append(('x in [0, 1], degree 10', unit, wave, 10))
    repeated = '-3 -1 -1 0 0.5 2 2 5'.split()
    measured = '4.1 1.9 2.3 0.7 1.1 5.2 4.8 27.5'.split()
    for m in (2, 3):
        tables.append(('repeated x, degree %d' % m, repeated, measured, m))
    tables.append(('large x near 1e6, degree 2', [str(1000000 + 3 * i) for i in range(9)],
                   '3.5 3.9 4.6 5.1 5.2 6.8 7.7 8.1 9.9'.split(), 2))

    print('#pragma once')
    print('// Exact least-squares coefficients and fit statistics of small tables, computed in rational')
    print('// arithmetic by least_squares_reference.py and rounded to double once.')
    print()
    print('#include <vector>')
    print()
    print('namespace korvane::reference {')
    print()
    print('struct LeastSquaresCase {')
    print('    const char* name;')
    print('    const char* table;  // the two lines of the input area')
    print('    int degree;')
    print('    std::vector<double> coefficients;  // a(0..m)')
    print('};')
    print()
    print('inline const LeastSquaresCase kLeastSquaresCases[] = {')
    for name, xs, ys, m in tables:
        coefficients = ', '.join(repr(float(c)) for c in exact_fit(xs, ys, m))
        print('    {"%s", "%s\\r\\n%s", %d, {%s}},' % (name, ' '.join(xs), ' '.join(ys), m, coefficients))
    print('};')
    print()
    print_statistics(tables + statistics_tables())
    print('}  // namespace korvane::reference')


def statistics_tables():
    """Further ill-conditioned tables: x clustered around 3 and around 1000, yearly x with many points,
    and data lying within rounding of a cubic (residuals near 1e-15)."""
    tables = []
    near = [decimal(3 + i / 10000, 10) for i in range(25)]
    tables.append(('x clustered at 3, degree 10', near,
                   [decimal(math.cos(40 * i / 24) + i / 30, 8) for i in range(25)], 10))
    far = [decimal(1000 + i / 1024, 12) for i in range(31)]
    tables.append(('x clustered at 1000, degree 10', far,
                   [decimal(math.exp(-i / 12) * math.sin(i / 3), 9) for i in range(31)], 10))
    weekly = [decimal(2000 + i / 7, 15) for i in range(120)]
    tables.append(('x = 2000 + i/7, degree 5', weekly, [decimal(math.sin(i / 7), 15) for i in range(120)], 5))
    thirds = [decimal(i / 3, 15) for i in range(16)]
    tables.append(('within rounding of a cubic, degree 3', thirds,
                   [decimal((i / 3) ** 3 - 2 * (i / 3) + 0.5, 15) for i in range(16)], 3))
    return tables


def print_statistics(tables):
    print('struct FitStatisticsCase {')
    print('    const char* name;')
    print('    const char* table;')
    print('    int degree;')
    print('    int n;')
    print('    int df;')
    print('    double sse, rsd, r2, r2Adjusted, f;')
    print('    std::vector<double> sd;  // of a(0..m)')
    print('};')
    print()
    print('inline const FitStatisticsCase kFitStatisticsCases[] = {')
    for name, xs, ys, m in tables:
        s = exact_statistics(xs, ys, m)
        sd = ', '.join(repr(v) for v in s['sd'])
        print('    {"%s", "%s\\r\\n%s", %d, %d, %d, %r, %r, %r, %r, %r, {%s}},' % (
            name, ' '.join(xs), ' '.join(ys), m, s['n'], s['df'], s['sse'], s['rsd'], s['r2'], s['r2_adjusted'],
            s['f'], sd))
    print('};')
    print()


if __name__ == '__main__':
    main()
