/*
 * Ties each method's menu item name, caption, command-line name and submenu to the function that
 * runs it, in one compile-time table. One accessor hands out the whole table in menu order, the
 * other searches it by name. Nothing is copied: both results refer to static storage, so they stay
 * valid for as long as the program runs.
 */
#include "methods/registry.h"

#include <array>

#include "methods/methods.h"

namespace korvane {

namespace {

// Menu order of the methods menu; the submenu column names the submenu an item sits in.
constexpr std::array<MethodEntry, 14> kMethods{{
    {"cLinerInsert", "线性插值", "linear", "", RunLinear},
    {"cParabolaInsert", "抛物线插值", "parabola", "", RunParabola},
    {"cSubsectionLInS", "分段线性插值", "piecewise-linear", "", RunPiecewiseLinear},
    {"cSubsectionPInS", "分段抛物线插值", "piecewise-parabola", "", RunPiecewiseParabola},
    {"cLagrangeInsert", "拉格朗日插值多项式", "lagrange", "", RunLagrange},
    {"cNewtonInsert", "牛顿插值多项式", "newton", "", RunNewton},
    {"cINPreNewton", "牛顿前插公式", "newton-forward", "cIsometryNode", RunNewtonForward},
    {"cINPostNewton", "牛顿后插公式", "newton-backward", "cIsometryNode", RunNewtonBackward},
    {"cHermite", "埃尔米特插值", "hermite", "", RunHermite},
    {"cTBRORankOne", "给定两端点处的一阶导数值", "spline-slopes-d1", "cTBRankOne", RunSplineSlopesD1},
    {"cTBRORankTwo", "给定两端点处的二阶导数值", "spline-slopes-d2", "cTBRankOne", RunSplineSlopesD2},
    {"cTBRTRankOne", "给定两端点处的一阶导数值", "spline-moments-d1", "cTBRankTwo", RunSplineMomentsD1},
    {"cTBRTRankTwo", "给定两端点处的二阶导数值", "spline-moments-d2", "cTBRankTwo", RunSplineMomentsD2},
    {"CMinRideCurve", "最小二乘曲线拟合", "least-squares", "", RunLeastSquares},
}};

}  // namespace

std::span<const MethodEntry> MethodRegistry() {
    return kMethods;
}

const MethodEntry* FindMethod(std::string_view name) {
    for (const auto& entry : kMethods) {
        // Either name must match exactly, case included, so "Linear" finds nothing. Captions
        // cannot serve as keys, because the two spline submenus share the same pair of captions.
        if (entry.itemName == name || entry.cliName == name) return &entry;
    }
    return nullptr;
}

}  // namespace korvane
