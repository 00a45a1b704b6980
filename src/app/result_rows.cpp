#include "app/result_rows.h"

#include <algorithm>
#include <vector>

namespace korvane {

namespace {

bool EndsOperand(QChar c) {
    return c.isLetterOrNumber() || c == u')' || c == u'.';
}

// Where a line may be broken, best first: before a sign that joins two terms, after a "*" between
// two factors, before a run of blanks. Parentheses keep everything inside them together.
struct BreakPoints {
    std::vector<qsizetype> terms;
    std::vector<qsizetype> factors;
    std::vector<qsizetype> blanks;
};

BreakPoints FindBreakPoints(QStringView line) {
    BreakPoints points;
    int depth = 0;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar before = line[i - 1];
        if (before == u'(') ++depth;
        if (before == u')' && depth > 0) --depth;
        if (c == u' ' && before != u' ') {
            points.blanks.push_back(i);
        } else if (depth > 0) {
            continue;
        } else if ((c == u'+' || c == u'-') && EndsOperand(before)) {
            // A sign after the E of a number's exponent ("1.5E+15") belongs to the number.
            const bool exponent = (before == u'E' || before == u'e') && i >= 2 &&
                                  (line[i - 2].isDigit() || line[i - 2] == u'.');
            if (!exponent) points.terms.push_back(i);
        } else if (before == u'*' && c != u'*') {
            points.factors.push_back(i);
        }
    }
    return points;
}

// The last point in (from, limit], or -1.
qsizetype LastWithin(const std::vector<qsizetype>& points, qsizetype from, qsizetype limit) {
    auto it = std::upper_bound(points.begin(), points.end(), limit);
    if (it == points.begin()) return -1;
    --it;
    return *it > from ? *it : -1;
}

// Appends the rows of one line.
void AppendRows(QStringView line, qsizetype rowLength, QString& rows, QList<int>& continued, int& rowNumber) {
    if (line.size() <= rowLength) {
        rows += line;
        return;
    }
    const BreakPoints points = FindBreakPoints(line);
    const QString indent(kContinuationIndent, u' ');
    qsizetype from = 0;
    while (line.size() - from > rowLength) {
        const qsizetype limit = from + rowLength;
        qsizetype cut = LastWithin(points.terms, from, limit);
        if (cut < 0) cut = LastWithin(points.factors, from, limit);
        if (cut < 0) cut = LastWithin(points.blanks, from, limit);
        if (cut < 0) {
            cut = limit;
            if (line[cut].isLowSurrogate()) --cut;
        }
        rows += line.mid(from, cut - from);
        rows += u'\n';
        rows += indent;
        continued.append(++rowNumber);
        from = cut;
    }
    rows += line.mid(from);
}

}  // namespace

QString ResultRows(const QString& text, qsizetype rowLength, QList<int>& continued) {
    QString rows;
    rows.reserve(text.size() + text.size() / std::max<qsizetype>(rowLength / 8, 1) + 1);
    int rowNumber = 0;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        AppendRows(QStringView(text).mid(lineStart, lineEnd - lineStart), rowLength, rows, continued,
                   rowNumber);
        if (lineEnd < text.size()) {
            rows += u'\n';
            ++rowNumber;
        }
        lineStart = lineEnd + 1;
    }
    return rows;
}

}  // namespace korvane
