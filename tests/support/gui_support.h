#pragma once
// Support for the main window's GUI tests: the QApplication, and a script that answers the modal
// dialogs a test expects, in order, and fails (and closes) any dialog it did not expect.

#include <gtest/gtest.h>

#include <QAction>
#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "app/vantrel.h"
#include "methods/registry.h"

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

// A shown and active main window with its dialog script; the closing sequence only counts.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_window = std::make_unique<Vantrel>(MethodRegistry());
        m_window->SetClosingSequence([this] { ++m_closings; });
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_window->Text1()->setFocus();
    }
    void TearDown() override {
        m_dialogs.ExpectAllAnswered();
        m_window.reset();
    }

    Vantrel& Window() { return *m_window; }
    QPlainTextEdit* Text1() { return m_window->Text1(); }
    QPlainTextEdit* Text2() { return m_window->Text2(); }
    // The menu item or accelerator of that control name.
    QAction* Item(const QString& name) {
        auto* item = m_window->findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }

    DialogScript m_dialogs;
    std::unique_ptr<Vantrel> m_window;
    int m_closings = 0;
};

}  // namespace korvane::test
