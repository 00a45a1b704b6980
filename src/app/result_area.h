#pragma once
// The result area Text2. The result text is the model: UTF-8 with CR LF line breaks, exactly as the
// methods write it, and what Save writes. The area shows it read-only, lines longer than a row
// broken into rows (see result_rows.h), and brings the display up to date only when asked, so a
// long run sets the widget's text once rather than per append.

#include <QPlainTextEdit>
#include <cstddef>
#include <string>
#include <string_view>

class QMimeData;
class QTimer;

namespace korvane {

class ResultArea : public QPlainTextEdit {
  public:
    explicit ResultArea(QWidget* parent = nullptr);

    // Lines longer than this many characters are shown in rows. A text box lays out and draws a row
    // whole, however little of it is in view, and the window repaints the area whenever another
    // window takes or gives back the focus: on a 1000-node Hermite result, rows of 1 200 characters
    // draw its plot 60 ms after Yes against 110 ms with rows of 2 400 (bench_app_window_runs), while
    // the first paint takes 10 % longer (bench_app_result_area, more rows to insert).
    static constexpr int kRowLength = 1200;

    // The model.
    const std::string& Text() const { return m_text; }

    // Changes the model only; Refresh shows it.
    void Replace(std::string text);
    void Append(std::string_view text);

    // Brings the display up to date with the model: what was appended to a shown text is added at
    // the end, anything else is shown anew. An appended text of more than kLinesAtOnce lines shows
    // its first kFirstLines at once and the rest for kTurnMilliseconds at a time while the event
    // loop runs (the text box takes about a microsecond a line, a hundred thousand lines a tenth of
    // a second); a key, click or copy in the area completes it first.
    void Refresh();

    // Completes a display still catching up with the model; CatchingUp says whether it is.
    void ShowAll();
    bool CatchingUp() const { return m_shownSize < m_catchUpTo; }

    static constexpr std::size_t kLinesAtOnce = 32768;
    static constexpr std::size_t kFirstLines = 4096;
    static constexpr std::size_t kLinesPerTurn = 1024;
    static constexpr int kTurnMilliseconds = 5;

    // Replace, then Refresh.
    void SetText(std::string text);

  protected:
    // Copying gives the lines back as the model holds them: rows joined, continuation indents left
    // out (with LF line breaks, as the clipboard takes them).
    QMimeData* createMimeDataFromSelection() const override;

    // Keys, clicks, the wheel and the context menu, on the area and its scroll bars, come to a
    // complete display.
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // Adds the next `lines` lines of the model after the shown prefix (at most up to m_catchUpTo)
    // at the end of the display.
    void ShowAppended(std::size_t lines);

    std::string m_text;
    std::size_t m_shownSize = 0;  // the display shows this prefix of m_text
    std::size_t m_catchUpTo = 0;  // and is catching up with the model up to here
    bool m_replaced = false;      // the display must be set anew
    QTimer* m_catchUp = nullptr;
};

}  // namespace korvane
