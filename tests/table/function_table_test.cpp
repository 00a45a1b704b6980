/*
 * Checks how typed text becomes rows of numbers and an echo of them, for the readers of two and of
 * three rows. Small hand-written tables fix the splitting rules and the exact echo, and larger
 * generated ones test the entry limit and long rows. Expected echoes are put together from
 * right-aligned cells, a line end after each row and the closing line. The long-row test instead
 * takes its expectations from ReadNumber and EchoCell, so it checks that a whole row agrees with
 * its entries read singly.
 */
#include "table/function_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formula/evaluator.h"

namespace korvane {
namespace {

using Row = std::vector<double>;

// Pads to 24 characters, so "0.5" gets 21 blanks. The number must not be longer than that, since
// the subtraction is unsigned and would wrap.
std::string Cell(const std::string& number) {
    return std::string(24 - number.size(), ' ') + number;
}

const std::string kClosing = "此为所输入的函数表。";

// A run of blanks separates entries once, while a comma separates on its own. In "3 , 5" the
// blank, the comma and the second blank are three separators, which makes four entries, and the
// two empty ones read as 0.
TEST(ReadFunctionTable, ReadsRowsAsTyped) {
    const struct {
        const char* name;
        const char* text;
        Row x;
        Row y;
    } cases[] = {
        {"two plain rows", "1 2 3\r\n2 4 6", {1, 2, 3}, {2, 4, 6}},
        {"commas, empty line, blank runs and trailing blanks",
         "0,0.5,1\r\n\r\n1   1.5      2   ",
         {0, 0.5, 1},
         {1, 1.5, 2}},
        {"line feeds only", "1 2\n3 4\n", {1, 2}, {3, 4}},
        {"carriage returns only", "1 2\r3 4", {1, 2}, {3, 4}},
        {"leading blanks and empty lines first", "   \r\n\r\n  5 6\r\n7 8", {5, 6}, {7, 8}},
        {"x inside an entry stands for 0", "x+1 2\r\n3 4", {1, 2}, {3, 4}},
        {"a comma between blanks gives two empty entries", "3 , 5\r\n1", {3, 0, 0, 5}, {1}},
        {"a single line gives an empty second row", "1 2 3", {1, 2, 3}, {}},
        {"rows of different lengths stay as read", "1 2 3\r\n4 5", {1, 2, 3}, {4, 5}},
        {"a third line is ignored", "1 2\r\n3 4\r\n5 6", {1, 2}, {3, 4}},
        {"blank text gives rows without elements", "   \r\n  \r\n", {}, {}},
    };
    for (const auto& c : cases) {
        const FunctionTable t = ReadFunctionTable(c.text);
        EXPECT_EQ(t.x, c.x) << c.name;
        EXPECT_EQ(t.y, c.y) << c.name;
        EXPECT_TRUE(t.dy.empty()) << c.name;
        EXPECT_FALSE(t.beyondLimits) << c.name;
    }
}

// Division by zero is an ordinary entry with the value infinity and does not end the row. The echo
// is compared over its first 48 characters only, the two cells of 24 before the infinity.
TEST(ReadFunctionTable, EntriesAreFormulas) {
    const FunctionTable t = ReadFunctionTable("pi/2 sqr(2) 1/0\r\n1 2 3");
    ASSERT_EQ(t.x.size(), 3u);
    EXPECT_NEAR(t.x[0], 1.5707963267949, 1e-13);
    EXPECT_NEAR(t.x[1], 1.4142135623731, 1e-13);
    EXPECT_EQ(t.x[2], std::numeric_limits<double>::infinity());
    EXPECT_EQ(t.echo.substr(0, 48), Cell("1.5707963267949") + Cell("1.4142135623731"));
}

TEST(ReadFunctionTable, EchoWritesEachRowAsReadThenTheClosingLine) {
    EXPECT_EQ(ReadFunctionTable("1 2 3\r\n2 4 6").echo, Cell("1") + Cell("2") + Cell("3") + "\r\n" +
                                                            Cell("2") + Cell("4") + Cell("6") + "\r\n" +
                                                            kClosing + "\r\n");
    EXPECT_EQ(ReadFunctionTable("0,0.5,1\r\n\r\n1 1.5 2").echo, Cell("0") + Cell("0.5") + Cell("1") + "\r\n" +
                                                                    Cell("1") + Cell("1.5") + Cell("2") +
                                                                    "\r\n" + kClosing + "\r\n");
    EXPECT_EQ(ReadFunctionTable("1 2 3\r\n4 5").echo, Cell("1") + Cell("2") + Cell("3") + "\r\n" + Cell("4") +
                                                          Cell("5") + "\r\n" + kClosing + "\r\n");
    // The missing second row still gets its line end, hence two in a row before the closing line.
    EXPECT_EQ(ReadFunctionTable("7").echo, Cell("7") + "\r\n\r\n" + kClosing + "\r\n");
}

// The empty line before "4 5" is skipped instead of counting as the third row, and the fourth row
// "9 9" is ignored.
TEST(ReadHermiteTable, ReadsThreeRowsAndEchoesThem) {
    const FunctionTable t = ReadHermiteTable("0 1\r\n2 3\r\n\r\n4 5\r\n9 9");
    EXPECT_EQ(t.x, (Row{0, 1}));
    EXPECT_EQ(t.y, (Row{2, 3}));
    EXPECT_EQ(t.dy, (Row{4, 5}));
    EXPECT_EQ(t.echo, Cell("0") + Cell("1") + "\r\n" + Cell("2") + Cell("3") + "\r\n" + Cell("4") +
                          Cell("5") + "\r\n" + kClosing + "\r\n");

    // Without a third line the derivatives stay empty, but their row is still echoed as an empty
    // line.
    const FunctionTable twoLines = ReadHermiteTable("0 1\r\n2 3");
    EXPECT_TRUE(twoLines.dy.empty());
    EXPECT_EQ(twoLines.echo,
              Cell("0") + Cell("1") + "\r\n" + Cell("2") + Cell("3") + "\r\n\r\n" + kClosing + "\r\n");
}

TEST(ReadFunctionTable, MarksTablesBeyondTheSixteenBitCounts) {
    std::string manyEntries;
    // Makes 32768 entries, one more than the largest signed 16-bit number, 32767.
    for (int i = 0; i < 32768; ++i)
        manyEntries += "1,";
    manyEntries += "\r\n1";
    const FunctionTable t = ReadFunctionTable(manyEntries);
    EXPECT_EQ(t.x.size(), 32768u);
    EXPECT_TRUE(t.beyondLimits);

    // Reading stops at the first entry beyond the limit, in any row; the refused table gets no echo.
    std::string longRows = "1 2\r\n";
    // The second row runs far past the limit, so x is already complete, y stops at 32768 entries
    // and the third row is never reached.
    for (int i = 0; i < 100000; ++i)
        longRows += "2 ";
    longRows += "\r\n3";
    const FunctionTable cut = ReadHermiteTable(longRows);
    EXPECT_TRUE(cut.beyondLimits);
    EXPECT_EQ(cut.x, (Row{1, 2}));
    EXPECT_EQ(cut.y.size(), 32768u);
    EXPECT_TRUE(cut.dy.empty());
    EXPECT_TRUE(cut.echo.empty());

    // A long text is read in full: only the entries of a row are limited.
    std::string longText = "1 2 3\r\n4 5 6\r\n";
    // These 12000 characters take three bytes each in UTF-8, about 36000 bytes in all, so a limit
    // on the text's length would show here. They stand on a third line, which leaves both rows as
    // they were.
    for (int i = 0; i < 12000; ++i)
        longText += "阶";
    EXPECT_FALSE(ReadFunctionTable(longText).beyondLimits);
    EXPECT_EQ(ReadFunctionTable(longText).y, (Row{4, 5, 6}));
}

// A long row is read and echoed in shares on threads: every entry as ReadNumber reads it alone, in
// its place, and echoed in its cell.
TEST(ReadFunctionTable, ReadsALongRowEntryByEntry) {
    static const char* tokens[] = {"pi/2", "&H1F", "1e999", "-0", "1E-320", "2^1024", "sqr(-1)", "x", "(2"};
    std::string row;
    std::string cells;
    Row expected;
    // Every seventh entry is a special token and the others are quarter steps, so an entry in the
    // wrong place shows up. As 7 and 9 share no factor, all nine tokens get their turn: i = 14
    // takes tokens[5], "2^1024".
    for (int i = 0; i < 20000; ++i) {
        const std::string token = i % 7 == 0 ? tokens[i % std::size(tokens)] : std::to_string(i * 0.25);
        row += token + ' ';
        expected.push_back(ReadNumber(token));
        cells += EchoCell(expected.back());
    }
    // With 20000 entries each, both rows stay within the limit and are echoed.
    const FunctionTable t = ReadFunctionTable(row + "\r\n" + row);
    ASSERT_EQ(t.x.size(), expected.size());
    // Comparing bits tells -0 from 0, which == would treat as equal, and would let a NaN match
    // itself.
    for (std::size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(t.x[k]), std::bit_cast<std::uint64_t>(expected[k])) << k;
    // This compares with ==, so it also requires that no entry is a NaN.
    EXPECT_EQ(t.y, t.x);
    EXPECT_EQ(t.echo, cells + "\r\n" + cells + "\r\n" + kClosing + "\r\n");
}

}  // namespace
}  // namespace korvane
