#pragma once
// The input area Text1: the function table as the user types or loads it.

#include <QPlainTextEdit>
#include <QString>
#include <string>

namespace korvane {

class InputArea : public QPlainTextEdit {
  public:
    explicit InputArea(QWidget* parent = nullptr);

    // The text as the methods read it: UTF-8 with CR LF line breaks.
    std::string TextUtf8() const;

    // Replaces the text, or appends to it, taking CR LF, a lone CR and LF each as one line break;
    // a CR LF split between two appends still makes one.
    void SetText(const QString& text);
    void AppendText(const QString& text);

  private:
    bool m_endsInCR = false;  // the last text set or appended ended in CR
};

}  // namespace korvane
