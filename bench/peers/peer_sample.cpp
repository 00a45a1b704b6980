// The peer of `korvane-cli sample` in whole-process comparisons: muparser parses the formula once,
// evaluates it at COUNT evenly spaced x from FROM to TO and prints each value with %.15g.

#include <muParser.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: peer_sample FORMULA FROM TO COUNT\n", stderr);
        return 2;
    }
    const double from = std::strtod(argv[2], nullptr);
    const double to = std::strtod(argv[3], nullptr);
    const long count = std::strtol(argv[4], nullptr, 10);
    if (count < 1) return 2;
    try {
        double x = 0.0;
        mu::Parser parser;
        parser.DefineVar("x", &x);
        parser.SetExpr(argv[1]);
        for (long i = 0; i < count; ++i) {
            x = count == 1 ? from
                           : from + static_cast<double>(i) * (to - from) / static_cast<double>(count - 1);
            std::printf("%.15g\n", parser.Eval());
        }
    } catch (const mu::Parser::exception_type& e) {
        std::fprintf(stderr, "peer_sample: %s\n", e.GetMsg().c_str());
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
}
