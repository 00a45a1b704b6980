#pragma once
// How Text2 shows lines too long for one row: a text box lays out and paints a line whole, so a
// formula of megabytes would stall every repaint. Such a line is shown in rows broken only where the
// formula allows a reader to follow it: before a "+" or "-" that joins two terms, else after a "*"
// between two factors, else before a run of blanks (table cells), and only as a last resort within
// a number. Rows after the first carry a short indent.

#include <QList>
#include <QString>

namespace korvane {

// The indent of a row that continues the line of the row before it.
inline constexpr qsizetype kContinuationIndent = 4;

// The text (LF line breaks) with every line longer than `rowLength` broken into rows of at most
// `rowLength` characters, each continuation row preceded by the indent; `continued` receives the
// numbers of the continuation rows.
QString ResultRows(const QString& text, qsizetype rowLength, QList<int>& continued);

}  // namespace korvane
