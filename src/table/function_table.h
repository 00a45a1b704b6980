#pragma once
// The function table typed into the input area: nodes, values and (for Hermite interpolation)
// derivatives, each row as typed, with the echo text the methods open their output with.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Rows beyond this many entries exceed the 16-bit indices of the methods.
inline constexpr std::size_t kTableLimit = 32767;

// The refusal of a table with a row beyond kTableLimit entries, shown by every method.
inline constexpr std::string_view kTableLimitMessage = "函数表中一行的数据超过了32767个，请重新输入！";

struct FunctionTable {
    std::vector<double> x;   // first row
    std::vector<double> y;   // second row
    std::vector<double> dy;  // third row (three-row reader only)
    std::string echo;        // the rows written back, then the closing line

    // A row held more than kTableLimit entries; the methods refuse such a table with their
    // validation message. Reading stopped at the first entry beyond the limit: that row ends there,
    // later rows and the echo stay empty.
    bool beyondLimits = false;
};

// Reads the first two rows of the text.
FunctionTable ReadFunctionTable(std::string_view text);

// Reads the first three rows of the text (nodes, values, derivatives).
FunctionTable ReadHermiteTable(std::string_view text);

// Marks the rows and entries of a table text held in W: each line break becomes "#" and each run of
// blanks one ",". The readers above and the linear method's own reading start from it.
void MarkRowsAndEntries(std::string& w);

// One echo cell: the number's FormatNumber text right-aligned in 24 characters.
std::string EchoCell(double value);

}  // namespace korvane
