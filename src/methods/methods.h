#pragma once
// The run functions of the methods menu, one per menu item, and the methods' CLI names (the registry
// lists them; a run names itself by them in its result).

#include <string_view>

#include "methods/run_context.h"

namespace korvane {

namespace method_names {
inline constexpr std::string_view kLinear = "linear";
inline constexpr std::string_view kParabola = "parabola";
inline constexpr std::string_view kPiecewiseLinear = "piecewise-linear";
inline constexpr std::string_view kPiecewiseParabola = "piecewise-parabola";
inline constexpr std::string_view kLagrange = "lagrange";
inline constexpr std::string_view kNewton = "newton";
inline constexpr std::string_view kNewtonForward = "newton-forward";
inline constexpr std::string_view kNewtonBackward = "newton-backward";
inline constexpr std::string_view kHermite = "hermite";
inline constexpr std::string_view kSplineSlopesD1 = "spline-slopes-d1";
inline constexpr std::string_view kSplineSlopesD2 = "spline-slopes-d2";
inline constexpr std::string_view kSplineMomentsD1 = "spline-moments-d1";
inline constexpr std::string_view kSplineMomentsD2 = "spline-moments-d2";
inline constexpr std::string_view kLeastSquares = "least-squares";
}  // namespace method_names

void RunLinear(RunContext& run);             // cLinerInsert
void RunParabola(RunContext& run);           // cParabolaInsert
void RunPiecewiseLinear(RunContext& run);    // cSubsectionLInS
void RunPiecewiseParabola(RunContext& run);  // cSubsectionPInS
void RunLagrange(RunContext& run);           // cLagrangeInsert
void RunNewton(RunContext& run);             // cNewtonInsert
void RunNewtonForward(RunContext& run);      // cINPreNewton
void RunNewtonBackward(RunContext& run);     // cINPostNewton
void RunHermite(RunContext& run);            // cHermite
void RunSplineSlopesD1(RunContext& run);     // cTBRORankOne
void RunSplineSlopesD2(RunContext& run);     // cTBRORankTwo
void RunSplineMomentsD1(RunContext& run);    // cTBRTRankOne
void RunSplineMomentsD2(RunContext& run);    // cTBRTRankTwo
void RunLeastSquares(RunContext& run);       // CMinRideCurve

}  // namespace korvane
