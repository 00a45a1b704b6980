#pragma once
// The run functions of the methods menu, one per menu item.

#include "methods/run_context.h"

namespace korvane {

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
