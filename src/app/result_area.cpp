#include "app/result_area.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <string_view>

#include "app/box_lines.h"
#include "app/result_rows.h"
#include "text/text_passes.h"

namespace korvane {

namespace {

// Marks a row that continues the line of the row before it.
constexpr int kContinuedRow = 1;

// The longest line of the UTF-8 `text` in UTF-16 code units (as the text box counts), counting
// `before` units already in front of it; CR LF, a lone CR and LF each end a line.
qsizetype LongestLine(std::string_view text, qsizetype before) {
    qsizetype longest = before, line = before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            line = 0;
            continue;
        }
        // A lead byte or ASCII counts one unit, a 4-byte sequence two (a surrogate pair).
        line += (c & 0xC0) == 0x80 ? 0 : (c >= 0xF0 ? 2 : 1);
        longest = std::max(longest, line);
    }
    return longest;
}

bool IsWorkingEvent(const QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Read-only, yet with a caret: the result can be read and selected from the keyboard.
ResultArea::ResultArea(QWidget* parent) : QPlainTextEdit(parent), m_catchUp(new QTimer(this)) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    // The display catches up for a few milliseconds each time the event loop has dealt with the
    // events waiting (a zero timer), so boxes and windows opened meanwhile wait that long at most.
    m_catchUp->setInterval(0);
    connect(m_catchUp, &QTimer::timeout, this, [this] {
        QElapsedTimer turn;
        turn.start();
        while (CatchingUp() && turn.elapsed() < kTurnMilliseconds) {
            ShowAppended(kLinesPerTurn);
        }
        if (!CatchingUp()) m_catchUp->stop();
    });
}

void ResultArea::Replace(std::string text) {
    m_text = std::move(text);
    m_replaced = true;
    m_catchUp->stop();
    m_catchUpTo = 0;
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
        // Everything not shown yet, what the display is still catching up with included.
        const std::string_view appended = std::string_view(m_text).substr(m_shownSize);
        const QTextBlock last = document()->lastBlock();
        if (last.userState() != kContinuedRow && LongestLine(appended, last.length() - 1) <= kRowLength) {
            const bool catchingUp = CatchingUp();
            m_catchUpTo = m_text.size();
            if (!catchingUp) {
                const auto lines =
                    static_cast<std::size_t>(std::count(appended.begin(), appended.end(), '\n'));
                ShowAppended(lines > kLinesAtOnce ? kFirstLines : lines + 1);
            }
            if (CatchingUp()) m_catchUp->start();
            return;
        }
        m_replaced = true;
    }
    m_catchUp->stop();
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

void ResultArea::ShowAll() {
    m_catchUp->stop();
    if (CatchingUp()) ShowAppended(std::string::npos);
}

void ResultArea::ShowAppended(std::size_t lines) {
    const std::string_view rest = std::string_view(m_text).substr(m_shownSize, m_catchUpTo - m_shownSize);
    std::size_t end = 0;
    for (std::size_t n = 0; n < lines && end < rest.size(); ++n) {
        end = std::min(rest.find('\n', end), rest.size() - 1) + 1;
    }
    const bool afterCR = m_shownSize > 0 && m_text[m_shownSize - 1] == '\r';
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(BoxLines(QString::fromUtf8(rest.substr(0, end)), afterCR));
    m_shownSize += end;
}

bool ResultArea::event(QEvent* e) {
    if (IsWorkingEvent(e)) ShowAll();
    return QPlainTextEdit::event(e);
}

bool ResultArea::viewportEvent(QEvent* e) {
    if (IsWorkingEvent(e)) ShowAll();
    return QPlainTextEdit::viewportEvent(e);
}

bool ResultArea::eventFilter(QObject* watched, QEvent* e) {
    if (IsWorkingEvent(e)) ShowAll();
    return QPlainTextEdit::eventFilter(watched, e);
}

QMimeData* ResultArea::createMimeDataFromSelection() const {
    // (Copying works the area: a display still catching up is completed first.)
    const_cast<ResultArea*>(this)->ShowAll();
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
