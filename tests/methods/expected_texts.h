/*
 * Holds, as compile-time string views, the Chinese box texts and headings of the runs, some of
 * them cut where a number or a formula goes in. A test can build an expected text by joining them
 * with its own values between. Blanks and full-width punctuation belong to the texts, so changing
 * one changes the comparisons built on it.
 */
#pragma once
// The fixed texts the spline and least-squares runs show, for building expected results.

#include <string_view>

namespace korvane::expected {

inline constexpr std::string_view kTooFewPairs =
    "函数表中，变量x与函数值f(x)没有一一对应或少于两组，请重新输入！";
inline constexpr std::string_view kTooFewData =
    "函数表中，变量x与函数值f(x)没有一一对应或数据太少，请重新输入！";
inline constexpr std::string_view kEndValueTitle = "输入值";
// In the names below, D1 marks first derivatives given at the two ends and D2 second derivatives;
// the paired texts differ in that one character.
inline constexpr std::string_view kHeadingD1 = "边界条件（左、右端点处的样条函数一阶导数值）输出如下：";
inline constexpr std::string_view kHeadingD2 = "边界条件（左、右端点处的样条函数二阶导数值）输出如下：";
inline constexpr std::string_view kLeftPromptD1 = "输入左端点处的样条函数一阶导数值：";
inline constexpr std::string_view kLeftPromptD2 = "输入左端点处的样条函数二阶导数值：";
inline constexpr std::string_view kRightPromptD1 = "输入右端点处的样条函数一阶导数值：";
inline constexpr std::string_view kRightPromptD2 = "输入右端点处的样条函数二阶导数值：";
inline constexpr std::string_view kEchoD1 = "    边界条件左、右端点处的一阶导数值分别为 ";
inline constexpr std::string_view kEchoD2 = "    边界条件左、右端点处的二阶导数值分别为 ";
inline constexpr std::string_view kPlotQuestion = "是否要画出该插值函数的散点图的图形？";
inline constexpr std::string_view kPlotTitle = "画图询问";
inline constexpr std::string_view kDegreePrompt = "你希望拟合曲线为几次多项式：";
inline constexpr std::string_view kDegreeTitle = "输入数值";
inline constexpr std::string_view kTooHighQuestion =
    "拟合曲线曲线次数太高，而所给的散点值太少，是否增加散点数？";
inline constexpr std::string_view kTooHighTitle = "数据缺少或拟合曲线次数太高";
inline constexpr std::string_view kCoefficientsHeading = "法方程组的各系数为：";
inline constexpr std::string_view kRightSideHeading = "法方程组的右端项为：";
inline constexpr std::string_view kCurveHeading = "拟合曲线为";
inline constexpr std::string_view kTableEchoEnd = "此为所输入的函数表。";
inline constexpr std::string_view kEndValueJoin = " 和 ";
// An interval line is kIntervalOpen, one end, kIntervalComma, the other end and kIntervalClose;
// the two blanks after the bracket are part of it.
inline constexpr std::string_view kIntervalOpen = "当 x 取值于[";
inline constexpr std::string_view kIntervalComma = "，";
inline constexpr std::string_view kIntervalClose = "]  时， 三次样条插值函数分段表达式为：";
inline constexpr std::string_view kPieceOpen = "    S";
inline constexpr std::string_view kPieceEquals = "(x)=";
inline constexpr std::string_view kCurveStart = " y=";

}  // namespace korvane::expected
