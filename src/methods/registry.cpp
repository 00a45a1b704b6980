/*
 * Holds the fixed menu-ordered table that ties each method's menu item, caption and CLI name to
 * its run function. The menu side walks it through MethodRegistry, while FindMethod picks one
 * entry by name for a caller that then calls its run.
 */
#include "methods/registry.h"

#include <array>

#include "methods/methods.h"

namespace korvane {

namespace {

namespace names = method_names;

// Menu order of the methods menu; the submenu column names the submenu an item sits in.
constexpr std::array<MethodEntry, 14> kMethods{{
    {"cLinerInsert", "线性插值", names::kLinear, "", RunLinear},
    {"cParabolaInsert", "抛物线插值", names::kParabola, "", RunParabola},
    {"cSubsectionLInS", "分段线性插值", names::kPiecewiseLinear, "", RunPiecewiseLinear},
    {"cSubsectionPInS", "分段抛物线插值", names::kPiecewiseParabola, "", RunPiecewiseParabola},
    {"cLagrangeInsert", "拉格朗日插值多项式", names::kLagrange, "", RunLagrange},
    {"cNewtonInsert", "牛顿插值多项式", names::kNewton, "", RunNewton},
    {"cINPreNewton", "牛顿前插公式", names::kNewtonForward, "cIsometryNode", RunNewtonForward},
    {"cINPostNewton", "牛顿后插公式", names::kNewtonBackward, "cIsometryNode", RunNewtonBackward},
    {"cHermite", "埃尔米特插值", names::kHermite, "", RunHermite},
    {"cTBRORankOne", "给定两端点处的一阶导数值", names::kSplineSlopesD1, "cTBRankOne", RunSplineSlopesD1},
    {"cTBRORankTwo", "给定两端点处的二阶导数值", names::kSplineSlopesD2, "cTBRankOne", RunSplineSlopesD2},
    {"cTBRTRankOne", "给定两端点处的一阶导数值", names::kSplineMomentsD1, "cTBRankTwo", RunSplineMomentsD1},
    {"cTBRTRankTwo", "给定两端点处的二阶导数值", names::kSplineMomentsD2, "cTBRankTwo", RunSplineMomentsD2},
    {"CMinRideCurve", "最小二乘曲线拟合", names::kLeastSquares, "", RunLeastSquares},
}};

}  // namespace

// The span views a constant with static storage, so it and the pointers from FindMethod stay valid
// for the whole program.
std::span<const MethodEntry> MethodRegistry() {
    return kMethods;
}

const MethodEntry* FindMethod(std::string_view name) {
    for (const auto& entry : kMethods) {
        // Either name matches, exactly and with case. Captions are not searched, because the
        // spline entries share them in pairs and only the submenu tells those apart.
        if (entry.itemName == name || entry.cliName == name) return &entry;
    }
    return nullptr;
}

}  // namespace korvane
