// The Qt message boxes behind the file commands, on the offscreen platform: the buttons, icon,
// title and default answer each box shows.

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>

#include "app/app_setup.h"
#include "app/file_commands.h"
#include "app/process_setup.h"
#include "plot/plot_window.h"
#include "support/files.h"

namespace korvane {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "files_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static const bool setUp = (SetUpApplication(app), true);
    (void)setUp;
    return app;
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool found = false;
};

// Waits for the modal box, notes what it shows and presses its default button; gives up after a
// few seconds so that a box that never appears cannot hang the test.
void PressDefaultButtonOfNextBox(SeenBox& seen) {
    auto* timer = new QTimer(&App());
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++*tries > 300) timer->deleteLater();
            return;
        }
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), true};
        if (QPushButton* button = box->defaultButton()) {
            button->click();
        } else {
            box->reject();
        }
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(QtFileDialogs, MessageBoxesShowTheirTitleIconAndButtons) {
    App();
    DialogParentHost host(nullptr);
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
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("title"));
        EXPECT_EQ(seen.text, QStringLiteral("text"));
        EXPECT_EQ(seen.icon, c.qtIcon);
        EXPECT_EQ(seen.buttons, c.qtButtons);
        EXPECT_EQ(answer, c.pressed);
    }
}

// What the open dialog shows of one folder: the texts of its details view and its labels.
struct DialogView {
    QStringList header;
    QMap<QString, QStringList> rows;  // name -> size, type, date
    QStringList labels;
    bool columnsFit = true;
};

// Opens the Open dialog on a folder with a subfolder and two files, notes what it shows once the
// folder is listed, and chooses `choose`.
DialogView ShowOpenDialog(const QTemporaryDir& dir, const QString& choose, QString* chosen) {
    DialogView view;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QElapsedTimer clock;
        clock.start();
        while (details && details->model()->rowCount(details->rootIndex()) < 3 && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (details) {
            QAbstractItemModel* model = details->model();
            for (int column = 0; column < model->columnCount(details->rootIndex()); ++column)
                view.header << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
                QStringList cells;
                for (int column = 1; column < 4; ++column)
                    cells << model->index(row, column, details->rootIndex()).data().toString();
                view.rows.insert(model->index(row, 0, details->rootIndex()).data().toString(), cells);
            }
            details->resize(900, details->height());
            QCoreApplication::processEvents();
            for (int column = 1; column < 4; ++column) {
                for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
                    const QString text = model->index(row, column, details->rootIndex()).data().toString();
                    if (details->header()->sectionSize(column) <=
                        details->fontMetrics().horizontalAdvance(text))
                        view.columnsFit = false;
                }
            }
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            view.labels << label->text();
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(choose);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    DialogParentHost host(nullptr);
    *chosen = MakeQtFileDialogs(host)->GetOpenFileName(dir.filePath(QStringLiteral("a.txt")),
                                                       QStringLiteral("所有文件 (*)"));
    return view;
}

// On a machine without a Chinese locale the dialog still writes sizes, types and dates as the
// program does, and its own texts come from Qt's Chinese catalogue.
TEST(QtFileDialogs, TheOpenDialogIsChineseWhateverTheSystemLocale) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("数据")));
    for (const auto& [name, size] : {std::pair{"a.txt", 5}, std::pair{"b.txt", 2000}}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    QString chosen;
    const DialogView view = ShowOpenDialog(dir, QStringLiteral("b.txt"), &chosen);
    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("b.txt")));

    EXPECT_EQ(view.header, (QStringList{"名称", "体积", "类型", "修改日期"}));
    ASSERT_EQ(view.rows.size(), 3) << view.rows.keys().join(u',').toStdString();
    EXPECT_EQ(view.rows.value(QStringLiteral("数据")).value(0), QString());
    EXPECT_EQ(view.rows.value(QStringLiteral("数据")).value(1), QStringLiteral("文件夹"));
    EXPECT_EQ(view.rows.value(QStringLiteral("a.txt")).value(0), QStringLiteral("5 字节"));
    EXPECT_EQ(view.rows.value(QStringLiteral("b.txt")).value(0), QStringLiteral("1.95 KB"));
    const QRegularExpression shortDateTime(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}$"));
    for (const QStringList& cells : view.rows)
        EXPECT_TRUE(shortDateTime.match(cells.value(2)).hasMatch()) << cells.value(2).toStdString();
    EXPECT_TRUE(view.columnsFit);
    EXPECT_TRUE(view.labels.contains(QStringLiteral("查找范围：")));
    EXPECT_TRUE(view.labels.contains(QStringLiteral("文件类型：")));
}

// Answers the file dialog that comes up next: types `choose` and accepts, or cancels for the empty text.
void AnswerNextFileDialog(const QString& choose) {
    QTimer::singleShot(0, [choose] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(choose);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// What a folder holds, at any depth.
QStringList Contents(const std::filesystem::path& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names << QString::fromStdString(entry.path().string());
    }
    return names;
}

// The program keeps no settings: after its process set-up, the Open, Save As and picture dialogs,
// each chosen from and cancelled, leave the user's home and configuration folders empty (Qt's
// dialogs would otherwise keep their history, last folder and view there).
TEST(QtFileDialogs, TheDialogsKeepNoSettings) {
    const test::ScratchFolder scratch;
    const std::filesystem::path home = scratch.Folder() / "home";
    const std::filesystem::path config = scratch.Folder() / "config";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(config);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (scratch.Folder() / "cache").c_str(), 1);
    SetUpProcess();
    App();
    const QString table = QString::fromStdString(scratch.File("table.txt", "1 2\r\n3 4"));
    DialogParentHost host(nullptr);
    const auto dialogs = MakeQtFileDialogs(host);
    for (const QString& choose : {table, QString()}) {
        AnswerNextFileDialog(choose);
        dialogs->GetOpenFileName(table, QStringLiteral("所有文件 (*)"));
        AnswerNextFileDialog(choose.isEmpty() ? choose : QString::fromStdString(scratch.Path("saved.txt")));
        dialogs->GetSaveFileName(QString(), QStringLiteral("所有文件 (*)"), true);
        AnswerNextFileDialog(choose.isEmpty() ? choose : QString::fromStdString(scratch.Path("p.png")));
        AskPictureFile(nullptr, {});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Contents(home), QStringList());
    EXPECT_EQ(Contents(config), QStringList());
}

}  // namespace
}  // namespace korvane
