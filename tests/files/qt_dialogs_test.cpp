// The Qt message boxes behind the file commands, on the offscreen platform: the buttons, icon,
// title and default answer each box shows.

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/file_commands.h"

namespace korvane {
namespace {

// Opens real Qt message boxes and checks what they show and which answer comes back. A timer armed
// before each call finds the open box, copies its contents into a SeenBox and presses a button,
// which lets the blocked call return. The application object is created once and shared; argc and
// argv are static because QApplication keeps references to them for its whole life.
QApplication& App() {
    static int argc = 1;
    static char name[] = "files_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Gives the dialogs a host with no parent window and ignores every update. m_result exists because
// ResultText() returns a reference and needs an object to refer to.
class NullHost : public FileHost {
  public:
    QWidget* DialogParent() override { return nullptr; }
    QString InputText() const override { return {}; }
    void SetInputText(const QString&) override {}
    void AppendInputText(const QString&) override {}
    const std::string& ResultText() const override { return m_result; }
    void SetResultText(std::string) override {}
    void SetStatusText(const QString&) override {}
    void ShowLoadProgress(int) override {}
    void SetLoadProgress(int) override {}
    void HideLoadProgress() override {}

  private:
    std::string m_result;
};

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Stays false when no box was caught, which tells a missed box from one with empty fields.
    bool found = false;
};

// Waits for the modal box, notes what it shows and presses its default button; gives up after a
// few seconds so that a box that never appears cannot hang the test.
void PressDefaultButtonOfNextBox(SeenBox& seen) {
    // The timer must be running before the box opens, since the caller is then held inside it. The
    // lambda keeps a reference to seen, so seen must outlive the timer.
    auto* timer = new QTimer(&App());
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, &seen] {
        // Null when no modal widget is open or when it is not a message box; both count as a miss.
        // At 10 ms a try, 300 misses take about three seconds.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++*tries > 300) timer->deleteLater();
            return;
        }
        // Read before the click, because the click closes the box.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), true};
        if (QPushButton* button = box->defaultButton()) {
            button->click();
        } else {
            // Without a default button the box must still be closed, or the waiting call would
            // never return.
            box->reject();
        }
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(QtFileDialogs, MessageBoxesShowTheirTitleIconAndButtons) {
    // Qt needs the application object before any widget is created.
    App();
    NullHost host;
    const auto dialogs = MakeQtFileDialogs(host);
    const struct {
        const char* name;
        MessageButtons buttons;
        MessageIcon icon;
        MessageAnswer defaultAnswer;
        QMessageBox::Icon qtIcon;
        QMessageBox::StandardButtons qtButtons;
        MessageAnswer pressed;
    } cases[] = {
        {"a question defaulting to No", MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No,
         QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, MessageAnswer::No},
        {"an error with OK only", MessageButtons::Ok, MessageIcon::Critical, MessageAnswer::Ok,
         QMessageBox::Critical, QMessageBox::Ok, MessageAnswer::Ok},
        {"a plain message", MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok, QMessageBox::NoIcon,
         QMessageBox::Ok, MessageAnswer::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        PressDefaultButtonOfNextBox(seen);
        const MessageAnswer answer = dialogs->MessageBox(QStringLiteral("text"), QStringLiteral("title"),
                                                         c.buttons, c.icon, c.defaultAnswer);
        // Without a caught box, the checks below would only compare default values.
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("title"));
        EXPECT_EQ(seen.text, QStringLiteral("text"));
        EXPECT_EQ(seen.icon, c.qtIcon);
        EXPECT_EQ(seen.buttons, c.qtButtons);
        EXPECT_EQ(answer, c.pressed);
    }
}

}  // namespace
}  // namespace korvane
