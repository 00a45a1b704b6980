#pragma once
// The texts the plot model writes into a drawing: the tests' own copies, so that a change of wording
// in the program shows up as a failing test.

#include <string_view>

namespace korvane::expected {

inline constexpr std::string_view kFaultyFormulaMessage = "函数表达式有误！";
inline constexpr std::string_view kMaxLabelPrefix = " max(Y)=";
inline constexpr std::string_view kMinLabelPrefix = " min(Y)=";

}  // namespace korvane::expected
