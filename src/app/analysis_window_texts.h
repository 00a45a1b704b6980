#pragma once
// The fixed texts of the 分析 menu and the analysis window: captions, prompts, titles, messages.
//
// Where these texts live: every text in words that the 分析 menu, its input boxes and messages and
// the analysis window show is defined here, once. The titles and column captions of the analysis's
// rows, which the command line prints too, stay in analysis/analysis_texts.h.

#include <string_view>

namespace korvane::texts {

inline constexpr std::string_view kAnalysisMenu = "分析(&A)";
inline constexpr std::string_view kAnalyseAtItem = "求值…";
inline constexpr std::string_view kAnalyseIntegralItem = "积分…";
inline constexpr std::string_view kAnalyseResidualsItem = "残差与拟合优度";

inline constexpr std::string_view kAnalyseAtTitle = "求值";
inline constexpr std::string_view kAnalyseAtPrompt =
    "输入一个或多个 x 的值（用空格或逗号分开，每个都可以是算式，如 pi/4）：";
inline constexpr std::string_view kAnalyseIntegralTitle = "积分";
inline constexpr std::string_view kAnalyseIntegralPrompt =
    "输入积分的下限 a 和上限 b（用空格或逗号分开，都可以是算式）：";
inline constexpr std::string_view kIntegralNeedsTwo = "请输入两个数：积分的下限 a 和上限 b。";
inline constexpr std::string_view kTooManyX = "一次最多只能求 10000 个 x 处的值，请减少 x 的个数！";
// The window's component could not be loaded (%1: the loader's reason).
inline constexpr std::string_view kAnalysisWindowMissing = "无法载入分析窗口的组件，不能显示分析结果！\n%1";

inline constexpr std::string_view kAnalysisWindowTitle = "分析";
inline constexpr std::string_view kCopyButton = "复制(&C)";
inline constexpr std::string_view kSaveCsvButton = "保存为 CSV(&S)…";
inline constexpr std::string_view kClearButton = "清除表格(&L)";
inline constexpr std::string_view kWholePictureButton = "整体显示(&W)";
inline constexpr std::string_view kCsvFilter = "CSV 文件(*.csv)|*.csv|所有文件(*.*)|*.*";

inline constexpr std::string_view kChartTitle = "计算结果";
inline constexpr std::string_view kResidualChartTitle = "残差";
inline constexpr std::string_view kTablePointsSeries = "函数表的点";
inline constexpr std::string_view kCurveSeries = "F(x)";
inline constexpr std::string_view kResidualSeries = "残差 y−F(x)";
inline constexpr std::string_view kPointerLead = "指针处：";
inline constexpr std::string_view kChartHint = "拖出矩形或滚动滚轮可放大，双击恢复整体显示。";

}  // namespace korvane::texts
