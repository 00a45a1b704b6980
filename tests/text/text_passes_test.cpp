/*
 * Checks the in-place ReplaceEvery and FoldRuns and the value-returning padding and trimming
 * against literal results. Long runs are compared with a chain of ReplaceEvery calls instead, so
 * that test leans on ReplaceEvery.
 */
#include "text/text_passes.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(ReplaceEvery, ReplacesNonOverlappingOccurrencesInOnePass) {
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"#,,5", "#,", "#", "#,5"},  // the comma after the replacement is not looked at again
        {"aaaa", "aa", "a", "aa"},  {"abc", "x", "y", "abc"}, {"", "#", "", ""}, {"##x##", "##", "#", "#x#"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceEvery(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(FoldRuns, FoldsTheRunsThatOccurInPracticeToOne) {
    for (int length = 1; length <= 40; ++length) {
        std::string text = "a" + std::string(length, ' ') + "b";
        FoldRuns(text, ' ');
        EXPECT_EQ(text, "a b") << length;
    }
}

TEST(FoldRuns, FoldsEachRunAsTheSixPassesDo) {
    for (int length = 1; length <= 2200; ++length) {  // from 2069 on some runs fold to more than one
        const std::string run(static_cast<std::size_t>(length), '#');
        // The lone leading mark must survive, and the last run ends the text with nothing after
        // it.
        std::string text = "#a" + run + "b" + run;
        std::string passes = text;
        // A pass of k turns n marks into n / k + n % k: 2069 goes 237, 39, 11, 5, 3, 2.
        for (const std::size_t k : {9, 7, 5, 3, 2, 2})
            ReplaceEvery(passes, std::string(k, '#'), "#");
        FoldRuns(text, '#');
        ASSERT_EQ(text, passes) << length;
    }
}

TEST(PadLeft, CountsCodePointsNotBytes) {
    // Five code points leave 16 blanks of 21; counting the 11 UTF-8 bytes would leave 10.
    EXPECT_EQ(PadLeft("1 阶差商", 21), std::string(16, ' ') + "1 阶差商");
    EXPECT_EQ(PadLeft("toolong", 3), "toolong");
}

TEST(Trim, RemovesBlanksOnly) {
    // The tab stops the trim from the right, so the space before it stays.
    EXPECT_EQ(TrimBlanks("  a b \t "), "a b \t");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(TrimLeadingBlanks("  a  "), "a  ");
}

}  // namespace
}  // namespace korvane
