// Where the result area breaks a long line into rows: between terms, else between factors, else
// between table cells, and only as a last resort inside a number.

#include "app/result_rows.h"

#include <gtest/gtest.h>

#include <ostream>

// Rows print as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace korvane {
namespace {

// The rows of one line, each without its continuation indent; checks the indent and the row numbers.
QStringList RowsOf(const QString& line, qsizetype rowLength) {
    QList<int> continued;
    const QStringList rows = ResultRows(line, rowLength, continued).split(u'\n');
    QStringList plain;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(continued.contains(i), i > 0) << "row " << i;
        EXPECT_TRUE(i == 0 || rows[i].startsWith(QString(kContinuationIndent, u' '))) << "row " << i;
        plain << (i == 0 ? rows[i] : rows[i].mid(kContinuationIndent));
    }
    return plain;
}

TEST(ResultRows, LongLinesBreakBetweenTermsThenFactorsThenCells) {
    struct Case {
        const char* name;
        const char* line;
        qsizetype rowLength;
        QStringList rows;
    };
    const Case cases[] = {
        {"before the signs that join terms, never inside parentheses",
         "L(x)=2*(x-1)+3*(x-2)-4*(x+3)",
         14,
         {"L(x)=2*(x-1)", "+3*(x-2)", "-4*(x+3)"}},
        {"the sign of an exponent belongs to its number",
         "L(x)=1.5E+15*x-1E-05*x+2",
         18,
         {"L(x)=1.5E+15*x", "-1E-05*x+2"}},
        {"a term longer than a row breaks after a times sign",
         "L(x)=7*(x-1)*(x-2)*(x-3)*(x-4)+1",
         14,
         {"L(x)=7*(x-1)*", "(x-2)*(x-3)*", "(x-4)+1"}},
        {"a table row keeps its cells whole",
         "       1.5      -2.5       3.5",
         20,
         {"       1.5      -2.5", "       3.5"}},
        {"a line without a break point is cut at the row length",
         "123456789012",
         5,
         {"12345", "67890", "12"}},
        {"a line that fits stays whole", "L(x)=x+1", 8, {"L(x)=x+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList rows = RowsOf(QString::fromLatin1(c.line), c.rowLength);
        EXPECT_EQ(rows, c.rows);
        for (const QString& row : rows)
            EXPECT_LE(row.size(), c.rowLength);
    }
}

TEST(ResultRows, OnlyLongLinesAreBrokenAndACutNeverSplitsACharacter) {
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the basic plane: two UTF-16 units
    const QString line = QStringLiteral("abcd") + face + QStringLiteral("efgh");
    QList<int> continued;
    const QString rows = ResultRows(QStringLiteral("short\n") + line + QStringLiteral("\nend"), 5, continued);
    EXPECT_EQ(rows, QStringLiteral("short\nabcd\n    ") + face + QStringLiteral("efg\n    h\nend"));
    EXPECT_EQ(continued, (QList<int>{2, 3}));
}

}  // namespace
}  // namespace korvane
