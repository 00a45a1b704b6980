// GBK decoding and encoding, checked against Qt's ICU codec where both must agree.

#include "text/gbk.h"
#include "text/text_file_encoding.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <random>
#include <vector>

namespace korvane::text {
namespace {

std::string Utf8(const QString& s) {
    return s.toStdString();
}

// The reference bytes come from ICU, so an error in the tables behind EncodeGbk cannot hide in the
// expectation. The encoder's error state is not checked here, so the text must be one that GBK can
// hold.
std::string IcuGbk(std::string_view utf8) {
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return bytes.toStdString();
}

// Every double-byte code that ICU maps to an ordinary character decodes to that same character and
// encodes back to the same two bytes; the ones ICU maps to private-use characters are refused.
TEST(GbkCodePage, EveryAssignedDoubleByteCodeRoundTripsAndAgreesWithIcu) {
    int assigned = 0;
    // Lead bytes 81..FE and trail bytes 40..FE without 7F give 126 * 190 = 23940 pairs, and the
    // loops try each of them.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            QStringDecoder icu("GBK", QStringConverter::Flag::Stateless);
            const QString expected = icu(QByteArray::fromStdString(bytes));
            // The private-use area ends at U+F8FF. The bound must not be higher, because GBK also
            // has characters from the compatibility ideographs that start at U+F900, and those
            // have to decode.
            const bool privateUse =
                expected.size() == 1 && expected[0].unicode() >= 0xE000 && expected[0].unicode() < 0xF900;
            const auto decoded = DecodeGbk(bytes);
            if (privateUse) {
                EXPECT_FALSE(decoded) << std::hex << lead << trail;
                continue;
            }
            // Counted only after the private-use pairs have left the loop, so the total at the end
            // shows how many pairs really went through the round trip.
            ++assigned;
            ASSERT_TRUE(decoded) << std::hex << lead << trail;
            EXPECT_EQ(*decoded, Utf8(expected)) << std::hex << lead << trail;
            const GbkEncoding back = EncodeGbk(*decoded);
            ASSERT_TRUE(back.ok) << std::hex << lead << trail;
            EXPECT_EQ(back.bytes, bytes);
            // A file holding just a character of the GB2312 area is read back as GBK, not as a UTF-8
            // look-alike.
            if (lead < 0xA1 || trail < 0xA1) continue;
            const auto file = DecodeTextFile(bytes);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->text, *decoded) << std::hex << lead << trail;
        }
    }
    // Without this floor the test would also pass if nearly all pairs were taken for private use
    // and skipped.
    EXPECT_GT(assigned, 21000);
}

TEST(GbkCodePage, SingleBytesAreAsciiAndTheEuroSign) {
    std::string ascii;
    // NUL is among these 128 bytes: the code page itself lets it through, while DecodeTextFile
    // refuses a text that contains it.
    for (int c = 0; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    EXPECT_EQ(DecodeGbk(ascii), ascii);
    // 80 lies just below the first lead byte, 81, so it stands alone and does not take the next
    // byte with it.
    EXPECT_EQ(DecodeGbk("\x80"), "\u20AC");
    EXPECT_EQ(EncodeGbk("\u20AC").bytes, "\x80");
}

// The texts the methods write into the result area.
TEST(GbkCodePage, ResultTextsRoundTrip) {
    const char* texts[] = {
        "此为所输入的函数表。",
        "表达式输入有错误(Operate)",
        "线性插值",
        "想要求出f(x)在x=？处的近似值吗？",
        "如果要，请输入 x 的值，然后单击确定",
        "如果不需要，单击取消退出。",
        "函数式 F(x) 在",
        " 的近似值为：",
        "是否要画出该插值函数的散点图的图形？",
        "画图询问",
        "函数表中，变量x与函数值f(x)没有一一对应或少于两组，请重新输入！",
        "以上是插值函数两点的函数表。",
        "所求的线形插值函数为：",
        "函数式 F(x) 在 ",
        " 点上的线形插值的近似值为：",
        "抛物线插值",
        "以上是抛物线插值（即二次拉格朗日插值）的函数表。",
        "所求的抛物线插值（即二次拉格朗日插值）的函数为：",
        "拉格朗日插值多项式",
        "得出 ",
        " 次拉格朗日插值多项式为：",
        "函数表达式有误！",
        "牛顿插值多项式",
        "差商表输出如下：",
        " 阶差商",
        " 次牛顿插值多项式为：",
        "等距节点插值多项式",
        "牛顿前插公式",
        "牛顿后插公式",
        "差分表输出如下：",
        " 阶差分",
        " 次牛顿向前插值多项式为：",
        " 次牛顿向后插值多项式为：",
        "想要求出f(x)在x=？处的近似值吗(牛顿前插公式计算表头值比较准确)？",
        "想要求出f(x)在x=？处的近似值吗(牛顿后插公式计算表尾值比较准确)？",
        "分段线性插值",
        "分段抛物线插值",
        "各个区间的线性插值函数输出如下：",
        "各个区间的抛物插值函数输出如下：",
        "区间[",
        "]的线性插值函数是：",
        "]的抛物插值函数是：",
        "埃尔米特插值",
        "函数表中，变量x与函数值f(x)、导数值没有一一对应或少于两组，请重新输入！",
        " 次埃尔米特插值多项式为：",
        "此为一般情形的埃尔米特插值，即指所满足的插值条件中，函数值的个数与导数值的个数相等。",
        "三次样条插值",
        "用节点处一阶导数表示的样条函数",
        "用节点处二阶导数表示的样条函数",
        "给定两端点处的一阶导数值",
        "给定两端点处的二阶导数值",
        "输入值",
        " 和 ",
        "当 x 取值于[",
        "，",
        "]  时， 三次样条插值函数分段表达式为：",
        "函数表中，变量x与函数值f(x)没有一一对应或数据太少，请重新输入！",
        "边界条件（左、右端点处的样条函数一阶导数值）输出如下：",
        "边界条件（左、右端点处的样条函数二阶导数值）输出如下：",
        "输入左端点处的样条函数一阶导数值：",
        "输入左端点处的样条函数二阶导数值：",
        "输入右端点处的样条函数一阶导数值：",
        "输入右端点处的样条函数二阶导数值：",
        "    边界条件左、右端点处的一阶导数值分别为 ",
        "    边界条件左、右端点处的二阶导数值分别为 ",
        "最小二乘曲线拟合",
        "你希望拟合曲线为几次多项式：",
        "输入数值",
        "拟合曲线曲线次数太高，而所给的散点值太少，是否增加散点数？",
        "数据缺少或拟合曲线次数太高",
        "法方程组的各系数为：",
        "法方程组的右端项为：",
        "拟合曲线为",
        "散点图",
    };
    for (const char* text : texts) {
        const GbkEncoding encoded = EncodeGbk(text);
        ASSERT_TRUE(encoded.ok) << text;
        // The round trip alone would pass if both directions shared the same wrong code; the
        // comparison with ICU's bytes rules that out.
        EXPECT_EQ(encoded.bytes, IcuGbk(text)) << text;
        EXPECT_EQ(DecodeGbk(encoded.bytes), text);
    }
}

// FF lies above the last lead byte, FE, while a blank (20) and a carriage return (0D) lie below
// the first trail byte, 40. The literal with \x20 is split before the 2 because a hex escape takes
// in every hex digit that follows it.
TEST(GbkCodePage, MalformedBytesAreRefused) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"the byte 0xFF", "1 2\xFF"},
        {"a lead byte alone at the end", "1 2 \xB4"},
        {"a lead byte before a byte that cannot trail",
         "\xB4\x20"
         "2"},
        {"a lead byte before a line break", "\xB4\r\n"},
        {"an unassigned code", "\xA2\xE3"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodeGbk(c.bytes)) << c.name;
}

TEST(GbkCodePage, CharactersGbkCannotHoldAreReportedNotReplaced) {
    const struct {
        const char* name;
        std::string text;
        // U+FFFD stands for input that is not well-formed UTF-8, which includes a surrogate
        // written as three bytes. When a text has several offenders, the first one is reported.
        char32_t character;
        // Counted in bytes of the UTF-8 text, not in characters: the Chinese character before the
        // tag character takes three bytes, so the offset is 3.
        std::size_t offset;
    } cases[] = {
        {"an emoji", "x\xF0\x9F\x98\x80y", U'\U0001F600', 1},
        {"a tag character that the converter would drop", "\xE5\x87\xBD\xF3\xA0\x81\x81", U'\U000E0041', 3},
        {"the byte-order mark character", "1\r\n\xEF\xBB\xBF", U'\uFEFF', 3},
        {"malformed UTF-8", "ab\xC3", U'\uFFFD', 2},
        {"the first of two, before a tag character", "1 \xCA\xA0\r\n2\r\n3 \xF3\xA0\x80\xA0", U'\u02A0', 2},
        {"the first of two, before malformed UTF-8", "\xF0\x9F\x98\x80\xC3", U'\U0001F600', 0},
        {"an encoded surrogate", "\xED\xA0\x80", U'\uFFFD', 0},
    };
    for (const auto& c : cases) {
        const GbkEncoding encoded = EncodeGbk(c.text);
        EXPECT_FALSE(encoded.ok) << c.name;
        // Nothing is returned for the part that could be encoded, such as the "x" before the
        // emoji, so a caller cannot write half a text by mistake.
        EXPECT_TRUE(encoded.bytes.empty()) << c.name;
        EXPECT_EQ(encoded.unencodable, c.character) << c.name;
        EXPECT_EQ(encoded.offset, c.offset) << c.name;
    }
}

// The opposite direction of IcuGbk, needed where the expected text is known only as GBK bytes.
std::string IcuText(std::string_view gbk) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return QString(decoder(QByteArray(gbk.data(), static_cast<qsizetype>(gbk.size())))).toStdString();
}

TEST(TextFileDecoding, ChoosesTheReadingThatIsNotGarbage) {
    const std::string gbkTable = IcuGbk("x值 1 2\r\n3 4\r\n");
    // Saved GBK that is also well-formed UTF-8 with three-byte sequences ("䨴찶 1 2 3").
    const std::string gbkLikeUtf8 = IcuGbk("洙挫岸 1 2 3");
    // Checks what the case below depends on: the three GBK pairs E4A8 B4EC B0B6 are at the same
    // time two UTF-8 sequences of three bytes.
    ASSERT_EQ(gbkLikeUtf8.substr(0, 6), "\xE4\xA8\xB4\xEC\xB0\xB6");
    // As GBK these are the pairs EFBB and BFA1. As UTF-8 the A1 after the mark is a continuation
    // byte with nothing to continue, so only the GBK reading is left.
    const std::string bomLikeGbk = "\xEF\xBB\xBF\xA1\r\n1 2";
    const std::string utf8Chinese = "\xE5\x87\xBD\xE6\x95\xB0";  // two characters, also valid as GBK pairs
    ASSERT_TRUE(DecodeGbk(utf8Chinese));
    // Pure ASCII and the empty text read the same both ways and are reported as Gbk. The cases
    // with NUL bytes give their length, 6 and 16, because a string made from a plain literal would
    // end at the first NUL.
    const struct {
        const char* name;
        std::string bytes;
        // Empty when the bytes must be refused; the text of such a case is not compared.
        std::optional<TextFileEncoding> encoding;
        std::string text;
    } cases[] = {
        {"plain ASCII with CR LF", "1 2 3\r\n4 5 6", TextFileEncoding::Gbk, "1 2 3\r\n4 5 6"},
        {"GBK Chinese", gbkTable, TextFileEncoding::Gbk, "x值 1 2\r\n3 4\r\n"},
        {"UTF-8 Chinese that would also pass as GBK", utf8Chinese, TextFileEncoding::Utf8, utf8Chinese},
        {"GBK that would also pass as UTF-8", gbkLikeUtf8, TextFileEncoding::Gbk, "洙挫岸 1 2 3"},
        {"GBK whose first bytes look like a byte-order mark", bomLikeGbk, TextFileEncoding::Gbk,
         IcuText(bomLikeGbk)},
        {"a lone GBK character outside the GB2312 area that is common UTF-8", "\xC3\x97",
         TextFileEncoding::Utf8, "\xC3\x97"},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "1 2\r\n\xE5\x80\xBC",
         TextFileEncoding::Utf8, "1 2\r\n\xE5\x80\xBC"},
        {"a byte-order mark before malformed UTF-8", "\xEF\xBB\xBF\xB4\xCB", std::nullopt, ""},
        {"neither GBK nor UTF-8", "1 2 \xFF\xFE", std::nullopt, ""},
        {"a lone GBK lead byte at the end", gbkTable + "\xB4", std::nullopt, ""},
        {"a NUL byte", std::string("1 2\0 3", 6), std::nullopt, ""},
        {"binary data", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), std::nullopt, ""},
        {"nothing", "", TextFileEncoding::Gbk, ""},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeTextFile(c.bytes);
        // Both must agree on whether there is a result, so after the next line decoded and
        // c.encoding can both be dereferenced.
        ASSERT_EQ(decoded.has_value(), c.encoding.has_value()) << c.name;
        if (!decoded) continue;
        EXPECT_EQ(decoded->encoding, *c.encoding) << c.name;
        EXPECT_EQ(decoded->text, c.text) << c.name;
    }
}

// Tables typed in UTF-8 with a few words of everyday characters: every character is in the GB2312
// area, while read as GBK the bytes give pairs outside it.
TEST(TextFileDecoding, Utf8TablesWithChineseWordsOpenAsUtf8) {
    const char* tables[] = {
        "节点 数值 函数表", "节点 1 2 3\r\n数值 4 5 6\r\n", "函数表\r\nx 0 1 2\r\ny 1 2 5", "插值 拉格朗日",
        "导数值 1,2,3",
    };
    for (const char* table : tables) {
        const auto decoded = DecodeTextFile(table);
        ASSERT_TRUE(decoded) << table;
        EXPECT_EQ(decoded->encoding, TextFileEncoding::Utf8) << table;
        EXPECT_EQ(decoded->text, table);
    }
}

// The characters of the GB2312 area (GBK pairs with both bytes in A1..FE) as ICU reads them.
std::vector<std::string> Gb2312Characters() {
    std::vector<std::string> characters;
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            QStringDecoder icu("GBK", QStringConverter::Flag::Stateless);
            const QString c =
                icu(QByteArray::fromStdString({static_cast<char>(lead), static_cast<char>(trail)}));
            // Some of the 94 * 94 = 8836 pairs have no ordinary character: ICU gives a private-use
            // character or U+FFFD for them. They are dropped because EncodeGbk would refuse them
            // and the test below needs texts that can be saved.
            if (c.size() == 1 && (c[0].unicode() < 0xE000 || c[0].unicode() >= 0xF900) &&
                c[0] != QChar(0xFFFD))
                characters.push_back(c.toStdString());
        }
    }
    return characters;
}

// Whatever Save writes for a text of ASCII and GB2312 characters, Open reads back as that text.
TEST(TextFileDecoding, SavedTextsOfAsciiAndGb2312CharactersReadBackUnchanged) {
    const std::vector<std::string> gb2312 = Gb2312Characters();
    // The texts below index this list modulo its size, so it must not be empty, and a short list
    // would try few characters.
    ASSERT_GT(gb2312.size(), 7000u);
    // Printable ASCII and the tab. CR and LF are left out, so line breaks enter the texts only as
    // whole CR LF pairs.
    std::string ascii = "\t";
    for (char c = ' '; c <= '~'; ++c)
        ascii += c;
    // The seed is fixed and the standard prescribes the generator's output. Plain remainders are
    // used instead of library distributions, whose results may differ between implementations, so
    // a failing text comes back on the next run.
    std::mt19937 random(20160);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const std::size_t length = 1 + random() % 24;
        for (std::size_t k = 0; k < length; ++k) {
            // Of 16 values, 0 gives a line break, 1 to 3 give an ASCII character and 4 to 15 a
            // Chinese-area one, so about three quarters of the picks are double-byte pairs that
            // could pass for UTF-8.
            const unsigned pick = random() % 16;
            if (pick == 0) {
                text += "\r\n";
            } else if (pick < 4) {
                text += ascii[random() % ascii.size()];
            } else {
                text += gb2312[random() % gb2312.size()];
            }
        }
        const GbkEncoding saved = EncodeGbk(text);
        ASSERT_TRUE(saved.ok) << text;
        const auto opened = DecodeTextFile(saved.bytes);
        ASSERT_TRUE(opened) << text;
        ASSERT_EQ(opened->text, text);
        // The encoding is checked as well as the text, since a text that is pure ASCII would
        // compare equal under either reading.
        ASSERT_EQ(opened->encoding, TextFileEncoding::Gbk) << text;
    }
}

}  // namespace
}  // namespace korvane::text
