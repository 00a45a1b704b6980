#pragma once
// Support for the main window's GUI tests: the QApplication, and a script that answers the modal
// dialogs a test expects, in order, and fails (and closes) any dialog it did not expect.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

namespace korvane::test {

// One box as the user saw it.
struct SeenBox {
    QString kind;  // "input", "message", or the dialog's class name
    QString title;
    QString text;         // prompt or message, as shown
    QString defaultText;  // pre-filled answer of an input box
    int icon = 0;         // QMessageBox::Icon of a message box
    bool operator==(const SeenBox&) const = default;
};

class DialogScript : public QObject {
  public:
    using Handler = std::function<void(QWidget* dialog)>;

    DialogScript();
    ~DialogScript() override;

    // The next modal dialog is handed to `handler` (run from the dialog's own event loop).
    void Then(Handler handler);
    void TypeAnswer(const QString& answer);
    void CancelInput();
    void PressYes();
    void PressNo();
    void PressOk();

    const QList<SeenBox>& Seen() const { return m_seen; }
    // Fails the test when expected dialogs never came; the destructor checks it too.
    void ExpectAllAnswered();

  private:
    void Tick();
    void Record(QWidget* dialog);

    QTimer m_timer;
    std::deque<Handler> m_handlers;
    QList<SeenBox> m_seen;
    QWidget* m_pending = nullptr;
};

}  // namespace korvane::test
