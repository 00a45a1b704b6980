#pragma once
// The evaluator's documented cases: a formula as typed, the x, the value as FormatNumber writes it
// and the step count (0 where the count is not the point of the case); and the documented canonical
// texts, of formulas as typed and of canonical texts normalised once more.

#include <vector>

namespace korvane {

struct EvalCase {
    const char* formula;
    double x;
    const char* value;
    int steps;
};

inline const std::vector<EvalCase> kDocumentedCases = {
    {"2^3^2", 2, "64", 8},
    {"1+2*3", 2, "7", 8},
    {"2-3-4", 2, "-5", 8},
    {"7\\2", 2, "3", 5},
    {"7.5\\2", 2, "4", 5},
    {"-x^2", 2, "-4", 10},
    {"-2^2", 2, "4", 5},
    {"-pi", 2, "-3.14159265358979", 4},
    {"3--2", 2, "5", 5},
    {"3+-2", 2, "1", 5},
    {"1-0.5", 2, "0.5", 5},
    {"sin(pi)", 2, "3.23108914886517E-15", 6},
    {"atn(1)*4", 2, "3.14159265358979", 9},
    {"sinx", 2, "0.909297426825682", 6},
    {"sin2*3", 2, "2.72789228047704", 7},
    {"log10(1000)", 2, "2.99999999999999", 6},
    {"log2(8)", 2, "3", 6},
    {"exp(1)", 2, "2.71828182845905", 6},
    {"sqr(-1)", 2, "0", 6},
    {"log(0)", 2, "0", 6},
    {"(-8)^(1/3)", 2, "0", 12},
    {"10^400", 2, "0", 5},
    {"f(x)=x^2", 2, "4", 7},
    {"2*x=y", 2, "4", 7},
    {"y=2*x", 2, "0", 5001},
    {"F(x)=x^2", 2, "0", 5001},
    {"1e-5", 2, "1E-05", 2},
    {"2e3", 2, "2000", 2},
    {"2.50", 2, "2.5", 2},
    {"1.2.3", 2, "1.2", 2},
    {"-3*(x-2)+5*(x-1)", 1.5, "4", 25},
    {"abc", 2, "0", 5001},
    {"", 2, "0", 1},
    {"x", 2, "2", 4},
    {"(1+2", 2, "3", 5001},
    {"2x", 3, "2", 5},
    {"2*-3", 2, "-6", 5},
    {"3*(-x)", 2, "-6", 12},
};

struct NormaliseCase {
    const char* text;
    const char* canonical;
};

inline const std::vector<NormaliseCase> kDocumentedNormalisations = {
    {"-3*(x-2)+5*(x-1)", "-3*(x-+2)++5*(x-+1)"},
    {"-3*(x-+2)++5*(x-+1)", "-3*(x-+2)++5*(x-+1)"},
    {"2*pi", "2*+3.14159265358979"},
    {"2*+3.14159265358979", "2*+3.14159265358979"},
    {"F(x)=x^2", "f(x)"},
    {"f(x)", ""},
};

}  // namespace korvane
