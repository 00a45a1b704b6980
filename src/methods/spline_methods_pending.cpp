// Placeholders for the spline and least-squares methods until they land.

#include "methods/methods.h"

namespace korvane {

void RunSplineSlopesD1(RunContext&) {}
void RunSplineSlopesD2(RunContext&) {}
void RunSplineMomentsD1(RunContext&) {}
void RunSplineMomentsD2(RunContext&) {}
void RunLeastSquares(RunContext&) {}

}  // namespace korvane
