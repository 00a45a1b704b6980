#include "app/result_area.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "app/box_lines.h"
#include "app/result_rows.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

// Marks a row that continues the line of the row before it.
constexpr int kContinuedRow = 1;

// The longest line of `text` (LF line breaks), counting `before` characters already in front of it.
qsizetype LongestLine(const QString& text, qsizetype before) {
    qsizetype longest = 0;
    qsizetype lineStart = -before;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0;
         at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        longest = std::max(longest, at - lineStart);
        lineStart = at + 1;
    }
    return std::max(longest, text.size() - lineStart);
}

}  // namespace

// Read-only, yet with a caret: the result can be read and selected from the keyboard.
ResultArea::ResultArea(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
}

void ResultArea::Replace(std::string text) {
    m_text = std::move(text);
    m_replaced = true;
}

void ResultArea::Append(std::string_view text) {
    AppendGrowing(m_text, text);
}

void ResultArea::SetText(std::string text) {
    Replace(std::move(text));
    Refresh();
}

void ResultArea::Refresh() {
    if (!m_replaced && m_shownSize < m_text.size()) {
        const bool afterCR = m_shownSize > 0 && m_text[m_shownSize - 1] == '\r';
        const QString piece =
            BoxLines(QString::fromUtf8(std::string_view(m_text).substr(m_shownSize)), afterCR);
        const QTextBlock last = document()->lastBlock();
        if (last.userState() != kContinuedRow && LongestLine(piece, last.length() - 1) <= kRowLength) {
            QTextCursor end(document());
            end.movePosition(QTextCursor::End);
            end.insertText(piece);
            m_shownSize = m_text.size();
            return;
        }
        m_replaced = true;
    }
    if (m_replaced || m_shownSize > m_text.size()) {
        QList<int> continued;
        setPlainText(ResultRows(BoxLines(QString::fromStdString(m_text)), kRowLength, continued));
        for (int row : continued) {
            document()->findBlockByNumber(row).setUserState(kContinuedRow);
        }
        m_replaced = false;
    }
    m_shownSize = m_text.size();
}

QMimeData* ResultArea::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start && block.userState() != kContinuedRow) {
            text += QLatin1Char('\n');
        }
        const int indent = block.userState() == kContinuedRow ? kContinuationIndent : 0;
        const int from = std::max(start - block.position(), indent);
        const int to = std::min(end - block.position(), static_cast<int>(block.text().size()));
        if (to > from) {
            text += block.text().mid(from, to - from);
        }
    }
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

}  // namespace korvane
