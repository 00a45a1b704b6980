/*
 * Answers modal dialogs from a script that a test writes beforehand. The test queues handlers in
 * the order the dialogs will come up; a timer looks for an active modal dialog every 10 ms,
 * records what it shows and passes it to the first handler in the queue. A dialog without a
 * handler, or a handler without a dialog, fails the test. Loading this code also registers the
 * application's setup with GoogleTest.
 */
#include "support/gui_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

#include "app/app_setup.h"
#include "support/qt_application.h"

namespace korvane::test {

namespace {

// The application set up as the program sets itself up, before the first test.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { SetUpApplication(Application()); }
};

// Runs during static initialisation, ahead of the tests. GoogleTest takes ownership of the
// environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void Press(QWidget* dialog, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr) << "expected a message box";
    QAbstractButton* button = box->button(which);
    ASSERT_NE(button, nullptr) << "the message box lacks the expected button";
    button->click();
}

}  // namespace

DialogScript::DialogScript() {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogScript::Tick);
    m_timer.start();
}

// A forgotten dialog is reported even if the test never asks.
DialogScript::~DialogScript() {
    ExpectAllAnswered();
}

void DialogScript::Then(Handler handler) {
    m_handlers.push_back(std::move(handler));
}

void DialogScript::TypeAnswer(const QString& answer) {
    Then([answer](QWidget* dialog) {
        auto* box = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(box, nullptr) << "expected an input box";
        box->setTextValue(answer);
        box->accept();
    });
}

void DialogScript::CancelInput() {
    Then([](QWidget* dialog) {
        auto* box = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(box, nullptr) << "expected an input box";
        box->reject();
    });
}

void DialogScript::PressYes() {
    Then([](QWidget* dialog) { Press(dialog, QMessageBox::Yes); });
}
void DialogScript::PressNo() {
    Then([](QWidget* dialog) { Press(dialog, QMessageBox::No); });
}
void DialogScript::PressOk() {
    Then([](QWidget* dialog) { Press(dialog, QMessageBox::Ok); });
}

void DialogScript::ExpectAllAnswered() {
    EXPECT_TRUE(m_handlers.empty()) << m_handlers.size() << " expected dialog(s) never appeared";
    // Emptied so that the destructor does not report the same dialogs again.
    m_handlers.clear();
}

void DialogScript::Record(QWidget* dialog) {
    SeenBox seen;
    seen.title = dialog->windowTitle();
    if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
        seen.kind = QStringLiteral("input");
        seen.text = input->labelText();
        seen.defaultText = input->textValue();
    } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.kind = QStringLiteral("message");
        seen.text = box->text();
        seen.icon = box->icon();
    } else {
        seen.kind = QString::fromLatin1(dialog->metaObject()->className());
    }
    m_seen.append(seen);
}

// Hands the active modal dialog to the next handler; the handler runs from the event loop, so a
// handler that opens a further dialog does not stop this script from answering it.
void DialogScript::Tick() {
    QWidget* dialog = QApplication::activeModalWidget();
    // Ticks may come between handing a dialog over and its handler running; m_pending keeps it
    // from using up a second handler.
    if (dialog == nullptr || dialog == m_pending || !dialog->isVisible()) return;
    if (m_handlers.empty()) {
        Record(dialog);
        // The dialog is reported as a failure and then closed, so that the test goes on instead of
        // hanging.
        ADD_FAILURE() << "unexpected modal dialog: " << m_seen.back().title.toStdString() << " / "
                      << m_seen.back().text.toStdString();
        m_pending = dialog;
        QPointer<QWidget> target(dialog);
        QTimer::singleShot(0, this, [this, target] {
            m_pending = nullptr;
            if (auto* modal = qobject_cast<QDialog*>(target.data())) {
                modal->reject();
            } else if (target) {
                target->close();
            }
        });
        return;
    }
    Record(dialog);
    Handler handler = std::move(m_handlers.front());
    // Removed before it runs, so a dialog opened by this handler gets the next one.
    m_handlers.pop_front();
    m_pending = dialog;
    QPointer<QWidget> target(dialog);
    QTimer::singleShot(0, this, [this, target, handler = std::move(handler)] {
        // Cleared first, because the handler may itself wait in a nested event loop. If it leaves
        // its dialog open, the next tick treats that dialog as new.
        m_pending = nullptr;
        if (target) handler(target);
    });
}

}  // namespace korvane::test
