#include "app/input_area.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include "app/box_lines.h"

namespace korvane {

namespace {

// The file is opened after the drop has ended: opening may ask its questions in modal boxes, which
// must not run inside the drag and drop exchange with the program the file came from.
void OpenLater(QObject* context, const FileDropHandler& open, const QString& path) {
    if (open) QTimer::singleShot(0, context, [open, path] { open(path); });
}

// Watches a window's drag events: a drag carrying a local file is taken, and its drop opens it.
class FileDropFilter final : public QObject {
  public:
    FileDropFilter(QWidget& window, FileDropHandler open) : QObject(&window), m_open(std::move(open)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (DroppedFile(drag->mimeData()).isEmpty()) return false;
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QString path = DroppedFile(drop->mimeData());
                if (path.isEmpty()) return false;
                drop->acceptProposedAction();
                OpenLater(watched, m_open, path);
                return true;
            }
            default:
                return false;
        }
    }

  private:
    FileDropHandler m_open;
};

}  // namespace

QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

// A text box lays out a line whole and, to save memory, drops its shaped glyphs once it is laid out,
// so every repaint shapes every line in view again: for a table row of hundreds of thousands of
// characters, tens of milliseconds each time another window takes or gives back the focus. Lines
// longer than this keep theirs (some 25 bytes a character, bounded by the size of a table).
constexpr int kLongLine = 4096;

InputArea::InputArea(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        for (QTextBlock block = document()->findBlock(from);
             block.isValid() && block.position() <= from + added; block = block.next()) {
            if (block.length() > kLongLine) block.layout()->setCacheEnabled(true);
        }
    });
}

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

void InputArea::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData()).isEmpty()) {
        QPlainTextEdit::dragEnterEvent(event);
        return;
    }
    event->acceptProposedAction();
}

void InputArea::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedFile(event->mimeData()).isEmpty()) {
        QPlainTextEdit::dragMoveEvent(event);
        return;
    }
    event->acceptProposedAction();
}

void InputArea::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    OpenLater(this, m_openDropped, path);
}

// Dropped (and pasted) text goes in as the paste command puts it: plain, with its line breaks as
// the text box holds them.
void InputArea::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) return;
    textCursor().insertText(BoxLines(source->text()));
    ensureCursorVisible();
}

void AcceptFileDrops(QWidget& window, FileDropHandler open) {
    window.setAcceptDrops(true);
    window.installEventFilter(new FileDropFilter(window, std::move(open)));
}

}  // namespace korvane
