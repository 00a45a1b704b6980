#!/usr/bin/env python3
"""Writes least_squares_reference.h: exact least-squares coefficients of small tables.

The points are the doubles the table texts read as; the normal equations are solved in exact rational
arithmetic, and each coefficient is rounded to the nearest double only at the end.
Run from this folder:
    python3 least_squares_reference.py > least_squares_reference.h && clang-format -i least_squares_reference.h
"""
from fractions import Fraction
import math


def exact_fit(xs, ys, m):
    x = [Fraction(float(v)) for v in xs]
    y = [Fraction(float(v)) for v in ys]
    p = m + 1
    a = [[sum(xi ** (r + c) for xi in x) for c in range(p)] + [sum(xi ** r * yi for xi, yi in zip(x, y))]
         for r in range(p)]
    for col in range(p):
        pivot = next(r for r in range(col, p) if a[r][col] != 0)
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(p):
            if r != col and a[r][col] != 0:
                f = a[r][col] / a[col][col]
                a[r] = [u - f * w for u, w in zip(a[r], a[col])]
    return [a[k][p] / a[k][k] for k in range(p)]


def decimal(v, digits=7):
    return format(v, '.%dg' % digits)


def main():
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
    print('// Exact least-squares coefficients of small tables, computed in rational arithmetic by')
    print('// least_squares_reference.py and rounded to double once.')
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
    print('}  // namespace korvane::reference')


if __name__ == '__main__':
    main()
