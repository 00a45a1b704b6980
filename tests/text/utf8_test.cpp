/*
 * Pins down how the UTF-8 helpers treat good and malformed bytes: how far the well-formed start
 * reaches, how a cursor moves through text, and how characters are counted.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::text {
namespace {

TEST(Utf8, TheWellFormedStartEndsAtTheFirstBadByte) {
    const struct {
        const char* name;
        // A std::string with an explicit length lets a row hold a NUL, where a plain literal would
        // stop.
        std::string bytes;
        std::size_t valid;  // length of the well-formed start
    } cases[] = {
        {"empty", "", 0},
        {"ASCII", "1 2\r\n", 5},
        {"Chinese", "\xE5\x80\xBC 1", 5},
        {"the largest code point", "\xF4\x8F\xBF\xBF", 4},
        {"above U+10FFFF", "a\xF4\x90\x80\x80", 1},
        {"an overlong slash", "a\xC0\xAF", 1},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0},
        {"a surrogate", "ab\xED\xA0\x80", 2},
        {"a lone continuation byte", "\x80", 0},
        {"a sequence cut off at the end", "x\xE5\x80", 1},
        {"a sequence cut off by ASCII", "\xE5\x80x", 0},
        {"0xFF", "12\xFF", 2},
        {"a NUL is well-formed", std::string("a\0b", 3), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidUtf8Length(c.bytes), c.valid) << c.name;
        // The whole string is valid exactly when its well-formed start covers every byte, so empty
        // input passes as 0 == 0.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid == c.bytes.size()) << c.name;
    }
}

TEST(Utf8, NextCodePointReadsOneCharacterOrNothing) {
    const std::string text = "a\xE5\x80\xBC\xF0\x9F\x98\x80\xFF";
    std::size_t pos = 0;
    EXPECT_EQ(NextCodePoint(text, pos), U'a');
    EXPECT_EQ(NextCodePoint(text, pos), U'\u503C');
    EXPECT_EQ(NextCodePoint(text, pos), U'\U0001F600');
    // The three characters take 1 + 3 + 4 bytes, which leaves pos on the 0xFF.
    EXPECT_EQ(pos, 8u);
    EXPECT_EQ(NextCodePoint(text, pos), std::nullopt);
    // A failed read must leave pos where it was.
    EXPECT_EQ(pos, 8u);
}

TEST(Utf8, CodePointsAreCountedNotBytes) {
    // The raw Chinese literals need a UTF-8 execution character set; "阶a" is then four bytes but
    // two code points.
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {
        {"", 0}, {"abc", 3}, {"阶a", 2}, {"1 阶差商", 5}, {"\xF0\x9F\x98\x80!", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePointCount(c.text), c.count) << c.text;
}

}  // namespace
}  // namespace korvane::text
