/*
 * Keeps the box's text in the LF form QPlainTextEdit uses and gives it out as UTF-8 with CR LF.
 */
#include "app/input_area.h"

#include <QTextCursor>

#include "app/box_lines.h"

namespace korvane {

InputArea::InputArea(QWidget* parent) : QPlainTextEdit(parent) {}

std::string InputArea::TextUtf8() const {
    return toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

void InputArea::SetText(const QString& text) {
    setPlainText(BoxLines(text));
    m_endsInCR = text.endsWith(QLatin1Char('\r'));
}

void InputArea::AppendText(const QString& text) {
    // An empty piece must leave m_endsInCR alone, or a CR LF split around it would count as two
    // breaks.
    if (text.isEmpty()) {
        return;
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(BoxLines(text, m_endsInCR));
    m_endsInCR = text.endsWith(QLatin1Char('\r'));
}

}  // namespace korvane
