#include "analysis/analysis.h"

#include <limits>

namespace korvane {

// Placeholders until the analysis is built: every quantity undefined.

PointAnalysis AnalysePoint(const RunResult&, double x) {
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    return {x, undefined, undefined, undefined, std::nullopt, false};
}

IntegralAnalysis Integrate(const RunResult&, double from, double to) {
    return {from, to, std::numeric_limits<double>::quiet_NaN(), false};
}

ResidualAnalysis AnalyseResiduals(const RunResult&) {
    return {};
}

}  // namespace korvane
