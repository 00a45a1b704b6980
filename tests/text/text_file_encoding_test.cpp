// The encoding rule of text files, without Qt: the window's Open and korvane-cli run both read a
// file through DecodeTextFile.

#include "text/text_file_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "text/gbk.h"

namespace korvane::text {
namespace {

TEST(TextFileEncoding, BytesValidBothWaysReadAsTheEverydayCharacters) {
    const struct {
        const char* name;
        std::string bytes;
        TextFileEncoding encoding;
        std::string text;
    } cases[] = {
        // D6 B5 is also the UTF-8 of U+05B5, a Hebrew vowel point.
        {"GBK 值", "\xD6\xB5", TextFileEncoding::Gbk, "值"},
        {"a GBK table", "x \xD6\xB5\r\n1 2", TextFileEncoding::Gbk, "x 值\r\n1 2"},
        {"UTF-8 值", "\xE5\x80\xBC", TextFileEncoding::Utf8, "值"},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF\xD6\xB5", TextFileEncoding::Utf8, "\xD6\xB5"},
        {"the euro sign, a single GBK byte", "\x80", TextFileEncoding::Gbk, "€"},
        // ASCII reads the same both ways: GBK on the tie, as Save writes it.
        {"an ASCII table", "1\t2 3\r\n\x7F 4 5 6\n", TextFileEncoding::Gbk, "1\t2 3\r\n\x7F 4 5 6\n"},
        {"an ASCII table then a GBK byte pair", "1 2\r\n\xD6\xB5", TextFileEncoding::Gbk, "1 2\r\n值"},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeTextFile(c.bytes);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->encoding, c.encoding) << c.name;
        EXPECT_EQ(decoded->text, c.text) << c.name;
    }
}

TEST(TextFileEncoding, ANulByteIsNoText) {
    EXPECT_FALSE(DecodeTextFile(std::string("1 2\r\n3\0 4", 10)));
}

TEST(TextFileEncoding, WhatSaveWritesReadsBack) {
    for (const char* text : {"1 2 3\r\n1 4 9\r\n", "此为所输入的函数表。\r\n", "值 x=0.5"}) {
        const GbkEncoding saved = EncodeGbk(text);
        ASSERT_TRUE(saved.ok) << text;
        const auto opened = DecodeTextFile(saved.bytes);
        ASSERT_TRUE(opened) << text;
        EXPECT_EQ(opened->text, text);
    }
}

}  // namespace
}  // namespace korvane::text
