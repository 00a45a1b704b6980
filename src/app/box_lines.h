#pragma once
// Line breaks as the program's text boxes and dialogs hold them.

#include <QString>

namespace korvane {

// The text with CR LF and a lone CR each turned into one LF. `afterCR` says that the text before
// this piece ended in CR, so a leading LF completes that break rather than making another.
inline QString BoxLines(QString text, bool afterCR = false) {
    if (afterCR && text.startsWith(QLatin1Char('\n'))) {
        text.remove(0, 1);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace korvane
