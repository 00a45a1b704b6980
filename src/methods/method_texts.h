#pragma once
// The fixed texts of the methods: prompts, titles, questions, headings, labels and messages.
//
// Where method texts live: every fixed text in words that a method shows in a box or writes into
// its result is defined here, once, whichever method uses it, so that the wording of all of them
// can be checked in one place. A method file keeps only what belongs to the formulas and the layout
// it builds around these texts: formula fragments (" L(x)=", "*x^"), ASCII separators such as ","
// and the blanks of its columns. The menu captions stay in the registry table beside their item
// names; texts of a lower layer stay there (the echo's closing line and the entry-limit message in
// table/function_table.h); the application title is in methods/application_title.h.

#include <string_view>

namespace korvane::texts {

inline constexpr std::string_view kPromptFirstLine = "想要求出f(x)在x=？处的近似值吗？";
inline constexpr std::string_view kPromptSecondLine = "如果要，请输入 x 的值，然后单击确定";
inline constexpr std::string_view kPromptThirdLine = "如果不需要，单击取消退出。";
inline constexpr std::string_view kForwardPromptFirstLine =
    "想要求出f(x)在x=？处的近似值吗(牛顿前插公式计算表头值比较准确)？";
inline constexpr std::string_view kBackwardPromptFirstLine =
    "想要求出f(x)在x=？处的近似值吗(牛顿后插公式计算表尾值比较准确)？";
inline constexpr std::string_view kForwardTitle = "牛顿前插公式";
inline constexpr std::string_view kBackwardTitle = "牛顿后插公式";
inline constexpr std::string_view kValueLead = "函数式 F(x) 在";
inline constexpr std::string_view kValueMiddle = " 的近似值为：";
inline constexpr std::string_view kPlotQuestion = "是否要画出该插值函数的散点图的图形？";
inline constexpr std::string_view kPlotTitle = "画图询问";
inline constexpr std::string_view kTableMismatch =
    "函数表中，变量x与函数值f(x)没有一一对应或少于两组，请重新输入！";
inline constexpr std::string_view kHermiteTableMismatch =
    "函数表中，变量x与函数值f(x)、导数值没有一一对应或少于两组，请重新输入！";
inline constexpr std::string_view kTooFewData =
    "函数表中，变量x与函数值f(x)没有一一对应或数据太少，请重新输入！";
inline constexpr std::string_view kDuplicateNodes = "函数表中，变量x有重复的节点，请重新输入！";
inline constexpr std::string_view kTooManyNodes =
    "函数表中的节点太多，此方法最多只能处理1000个节点，请重新输入！";
inline constexpr std::string_view kNodesNotMonotone =
    "函数表中，变量x的节点没有按从小到大或从大到小的顺序排列，各区间相互重叠，请重新输入！";
inline constexpr std::string_view kNotEquidistant =
    "函数表中，变量x的节点不是等距的，不能用等距节点插值公式，不等距的节点请用牛顿插值多项式（差商）计算！";
inline constexpr std::string_view kCoefficientsOutOfRange =
    "函数表的节点太多或数值相差太大，插值多项式的系数超出了双精度数的范围，写出的公式无法正确计算，"
    "请减少节点个数，或改用分段插值、三次样条插值！";
inline constexpr std::string_view kPieceCoefficientsOutOfRange =
    "函数表中的数值相差太大，插值函数的系数超出了双精度数的范围，写出的公式无法正确计算，"
    "请换用适当的单位使数值大小相近后重新输入！";
inline constexpr std::string_view kTooFewDistinctPoints =
    "散点中变量x的不同取值太少，不能确定这一次数的拟合曲线，请增加散点或降低拟合曲线的次数！";
inline constexpr std::string_view kFaultyFormula = "函数表达式有误！";
inline constexpr std::string_view kLinearTableNote = "以上是插值函数两点的函数表。";
inline constexpr std::string_view kLinearHeading = "所求的线形插值函数为：";
inline constexpr std::string_view kLinearValueLead = "函数式 F(x) 在 ";
inline constexpr std::string_view kLinearValueTail = " 点上的线形插值的近似值为：";
inline constexpr std::string_view kParabolaTableNote = "以上是抛物线插值（即二次拉格朗日插值）的函数表。";
inline constexpr std::string_view kParabolaHeading = "所求的抛物线插值（即二次拉格朗日插值）的函数为：";
inline constexpr std::string_view kResultLead = "得出 ";
inline constexpr std::string_view kLagrangeDegreeText = " 次拉格朗日插值多项式为：";
inline constexpr std::string_view kNewtonTableHeading = "差商表输出如下：";
inline constexpr std::string_view kDividedDifferenceLabel = " 阶差商";
inline constexpr std::string_view kNewtonDegreeText = " 次牛顿插值多项式为：";
inline constexpr std::string_view kDifferenceTableHeading = "差分表输出如下：";
inline constexpr std::string_view kDifferenceLabel = " 阶差分";
inline constexpr std::string_view kForwardDegreeText = " 次牛顿向前插值多项式为：";
inline constexpr std::string_view kBackwardDegreeText = " 次牛顿向后插值多项式为：";
inline constexpr std::string_view kPiecewiseLinearHeading = "各个区间的线性插值函数输出如下：";
inline constexpr std::string_view kPiecewiseParabolaHeading = "各个区间的抛物插值函数输出如下：";
inline constexpr std::string_view kIntervalLead = "区间[";
inline constexpr std::string_view kPiecewiseLinearLabel = "]的线性插值函数是：";
inline constexpr std::string_view kPiecewiseParabolaLabel = "]的抛物插值函数是：";
inline constexpr std::string_view kHermiteDegreeText = " 次埃尔米特插值多项式为：";
inline constexpr std::string_view kHermiteNote =
    "此为一般情形的埃尔米特插值，即指所满足的插值条件中，函数值的个数与导数值的个数相等。";

// The cubic splines: the end values (first or second derivatives) and the pieces.
inline constexpr std::string_view kFirstDerivativeEndsHeading =
    "边界条件（左、右端点处的样条函数一阶导数值）输出如下：";
inline constexpr std::string_view kFirstDerivativeLeftPrompt = "输入左端点处的样条函数一阶导数值：";
inline constexpr std::string_view kFirstDerivativeRightPrompt = "输入右端点处的样条函数一阶导数值：";
inline constexpr std::string_view kFirstDerivativeEndsLead = "    边界条件左、右端点处的一阶导数值分别为 ";
inline constexpr std::string_view kSecondDerivativeEndsHeading =
    "边界条件（左、右端点处的样条函数二阶导数值）输出如下：";
inline constexpr std::string_view kSecondDerivativeLeftPrompt = "输入左端点处的样条函数二阶导数值：";
inline constexpr std::string_view kSecondDerivativeRightPrompt = "输入右端点处的样条函数二阶导数值：";
inline constexpr std::string_view kSecondDerivativeEndsLead = "    边界条件左、右端点处的二阶导数值分别为 ";
inline constexpr std::string_view kEndValueTitle = "输入值";
inline constexpr std::string_view kEndValueJoin = " 和 ";
inline constexpr std::string_view kSplineIntervalLead = "当 x 取值于[";
inline constexpr std::string_view kSplineIntervalComma = "，";
inline constexpr std::string_view kSplineIntervalLabel = "]  时， 三次样条插值函数分段表达式为：";

// The least-squares fit: the degree asked for, the normal equations and the curve.
inline constexpr std::string_view kFitDegreePrompt = "你希望拟合曲线为几次多项式：";
inline constexpr std::string_view kFitDegreeTitle = "输入数值";
inline constexpr std::string_view kFitDegreeRangeLead = "拟合曲线的次数应在0到";
inline constexpr std::string_view kFitDegreeRangeTail = "之间，请重新输入！";
inline constexpr std::string_view kFitDegreeTooHighQuestion =
    "拟合曲线曲线次数太高，而所给的散点值太少，是否增加散点数？";
inline constexpr std::string_view kFitDegreeTooHighTitle = "数据缺少或拟合曲线次数太高";
inline constexpr std::string_view kNormalEquationsHeading = "法方程组的各系数为：";
inline constexpr std::string_view kRightSideHeading = "法方程组的右端项为：";
inline constexpr std::string_view kFittedCurveHeading = "拟合曲线为";

// The accuracy warning of a printed result that does not reproduce its own table (our own message,
// shown after the result formula and before the x is asked for): lead, the largest deviation, tail.
inline constexpr std::string_view kAccuracyWarningLead =
    "按所写出的公式在双精度下计算，结果已失去精度：它在函数表的节点处与所给函数值的最大偏差为 ";
inline constexpr std::string_view kAccuracyWarningTail =
    "。\r\n建议减少节点个数或降低拟合次数，或改用分段插值、三次样条插值。";

}  // namespace korvane::texts
