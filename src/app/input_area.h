#pragma once
// The input area Text1: the function table as the user types, loads or drops it.

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <string>

class QMimeData;

namespace korvane {

// What a dropped file is handed to: its path.
using FileDropHandler = std::function<void(const QString& path)>;

// The local file a drag carries (the first, when there are several), or the empty text.
QString DroppedFile(const QMimeData* data);

class InputArea : public QPlainTextEdit {
  public:
    explicit InputArea(QWidget* parent = nullptr);

    // The text as the methods read it: UTF-8 with CR LF line breaks.
    std::string TextUtf8() const;

    // Replaces the text, or appends to it, taking CR LF, a lone CR and LF each as one line break;
    // a CR LF split between two appends still makes one.
    void SetText(const QString& text);
    void AppendText(const QString& text);

    // A file dropped onto the area goes to `open` (once the drop is over); dropped text is inserted
    // where it is dropped, as a paste inserts it.
    void SetFileDropHandler(FileDropHandler open) { m_openDropped = std::move(open); }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    bool m_endsInCR = false;  // the last text set or appended ended in CR
    FileDropHandler m_openDropped;
};

// Makes `window` take files dropped anywhere on it (outside the input area too) and hand them to
// `open` once the drop is over.
void AcceptFileDrops(QWidget& window, FileDropHandler open);

}  // namespace korvane
