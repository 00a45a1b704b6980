#pragma once
// The fixed texts of the analysis: the titles of its blocks and the captions of their columns.
//
// Where analysis texts live: the words the command line prints after a result and the analysis
// window shows in its table are defined here, once, so that both say the same; the window's own
// texts (menu, dialogs, buttons, charts) are in app/analysis_window_texts.h.

#include <string_view>

namespace korvane::texts {

inline constexpr std::string_view kEvaluationTitle = "求值";
inline constexpr std::string_view kIntegralTitle = "积分";
inline constexpr std::string_view kResidualTitle = "残差";
inline constexpr std::string_view kLargestResidualTitle = "最大残差";
inline constexpr std::string_view kFitTitle = "拟合优度";
inline constexpr std::string_view kCoefficientTitle = "系数";

inline constexpr std::string_view kCaptionX = "x";
inline constexpr std::string_view kCaptionY = "y";
inline constexpr std::string_view kCaptionValue = "F(x)";
inline constexpr std::string_view kCaptionD1 = "F′(x)";
inline constexpr std::string_view kCaptionD2 = "F″(x)";
inline constexpr std::string_view kCaptionPiece = "分段";
inline constexpr std::string_view kCaptionRemark = "说明";
inline constexpr std::string_view kOutsideRemark = "外推";
inline constexpr std::string_view kCaptionFrom = "下限 a";
inline constexpr std::string_view kCaptionTo = "上限 b";
inline constexpr std::string_view kCaptionIntegral = "积分值";
inline constexpr std::string_view kCaptionResidual = "残差 y−F(x)";
inline constexpr std::string_view kCaptionLargestResidual = "|残差|的最大值";
inline constexpr std::string_view kCaptionPoints = "点数 n";
inline constexpr std::string_view kCaptionDegree = "次数 m";
inline constexpr std::string_view kCaptionFreedom = "自由度 n−m−1";
inline constexpr std::string_view kCaptionSse = "残差平方和";
inline constexpr std::string_view kCaptionRsd = "残差标准差";
inline constexpr std::string_view kCaptionR2 = "R²";
inline constexpr std::string_view kCaptionR2Adjusted = "调整后的 R²";
inline constexpr std::string_view kCaptionF = "F 统计量";
inline constexpr std::string_view kCaptionPower = "x 的次数 k";
inline constexpr std::string_view kCaptionCoefficient = "系数 a(k)";
inline constexpr std::string_view kCaptionSd = "标准差";

// Between the title and the cells of a line, between two cells, and between a caption and its text.
inline constexpr std::string_view kLineTitleEnd = "：";
inline constexpr std::string_view kCellSeparator = "，";
inline constexpr std::string_view kCaptionEnd = "=";

}  // namespace korvane::texts
