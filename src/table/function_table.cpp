#include "table/function_table.h"

#include <algorithm>
#include <vector>

#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "formula/shared_work.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

constexpr std::string_view kEchoClosing = "此为所输入的函数表。";

// Row separators become "#", entry separators ",", empty lines and separators at line ends vanish.
std::string NormaliseTableText(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::string w = Concat({"#", text, "#"});
    MarkRowsAndEntries(w);
    FoldRuns(w, '#');
    ReplaceEvery(w, "#,", "#");
    ReplaceEvery(w, ",#", "#");
    return w;
}

// Cuts the next row off the front of w: separators first, then the text before the next "#".
std::string_view CutRow(std::string_view& w) {
    const std::size_t start = std::min(w.find_first_not_of("#,"), w.size());
    w.remove_prefix(start);
    const std::size_t end = w.find('#');
    if (end == std::string_view::npos) {
        w = {};
        return {};
    }
    const std::string_view row = w.substr(0, end);
    w.remove_prefix(end);
    return row;
}

// Long rows are read and echoed in shares on threads: each entry is read and written on its own (and
// reading and writing a number leave the floating-point flags as they were), so the values and texts
// do not depend on the sharing.
constexpr std::size_t kEntriesPerShare = 4096;
constexpr std::size_t kMostShares = 8;

// The entries of one row, each read as a formula at x = 0; an empty row has none. Reading stops at
// the first entry beyond kTableLimit: such a table is refused, so the rest need not be evaluated.
std::vector<double> ReadRow(std::string_view row, bool& beyondLimits) {
    std::vector<double> values;
    if (row.empty()) return values;
    std::vector<std::string_view> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = row.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? row.size() : comma;
        entries.push_back(row.substr(start, end - start));
        if (entries.size() > kTableLimit) {
            beyondLimits = true;
            break;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    values.resize(entries.size());
    RunInShares(entries.size(), kEntriesPerShare, kMostShares, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            values[k] = ReadNumber(entries[k]);
        }
    });
    return values;
}

constexpr std::size_t kEchoCellWidth = 24;

// The number text right-aligned in its cell of kEchoCellWidth characters; number texts are ASCII, one
// character a column.
void WriteEchoCell(char* cell, double value) {
    char text[kNumberTextCapacity];
    const std::size_t length = WriteNumberText(value, false, text);
    std::fill(cell, cell + (kEchoCellWidth - length), ' ');
    std::copy(text, text + length, cell + (kEchoCellWidth - length));
}

void AppendEchoCell(std::string& echo, double value) {
    const std::size_t at = echo.size();
    echo.resize(at + kEchoCellWidth);
    WriteEchoCell(echo.data() + at, value);
}

void AppendEchoRow(std::string& echo, const std::vector<double>& row) {
    const std::size_t at = echo.size();
    echo.resize(at + row.size() * kEchoCellWidth);
    RunInShares(row.size(), kEntriesPerShare, kMostShares, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            WriteEchoCell(echo.data() + at + k * kEchoCellWidth, row[k]);
        }
    });
    echo += kCrLf;
}

FunctionTable ReadRows(std::string_view text, int rowCount) {
    FunctionTable table;
    const std::string normalised = NormaliseTableText(text);
    std::string_view w = normalised;
    std::vector<double>* rows[] = {&table.x, &table.y, &table.dy};
    for (int r = 0; r < rowCount && !table.beyondLimits; ++r) {
        *rows[r] = ReadRow(CutRow(w), table.beyondLimits);
    }
    // A table beyond the limits is refused by every method; it gets no echo.
    if (table.beyondLimits) return table;
    for (int r = 0; r < rowCount; ++r) {
        AppendEchoRow(table.echo, *rows[r]);
    }
    table.echo += kEchoClosing;
    table.echo += kCrLf;
    return table;
}

}  // namespace

void MarkRowsAndEntries(std::string& w) {
    for (char& c : w) {
        if (c == '\r' || c == '\n') c = '#';
    }
    FoldRuns(w, ' ');
    for (char& c : w) {
        if (c == ' ') c = ',';
    }
}

std::string EchoCell(double value) {
    std::string cell;
    AppendEchoCell(cell, value);
    return cell;
}

FunctionTable ReadFunctionTable(std::string_view text) {
    return ReadRows(text, 2);
}

FunctionTable ReadHermiteTable(std::string_view text) {
    return ReadRows(text, 3);
}

}  // namespace korvane
