// Drag and drop onto the main window: a file dropped onto the input area or anywhere on the window
// opens as 打开 opens it (size question, refusals, status), dropped text goes in as a paste.

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include "support/gui_support.h"

namespace korvane {
namespace {

class FileDrop : public test::MainWindowTest {
  protected:
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Drags `data` over `target` and drops it at `at`, as the window system delivers a drop.
    static bool Drop(QWidget* target, QMimeData& data, QPoint at = QPoint(10, 10)) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    static void DropFile(QWidget* target, const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        data.setText(QUrl::fromLocalFile(path).toString());  // as file managers send it
        EXPECT_TRUE(Drop(target, data));
    }

    QTemporaryDir m_dir;
};

TEST_F(FileDrop, AFileDroppedOntoTheInputAreaOrTheWindowOpensAsOpenOpensIt) {
    const QString table = WriteFile(QStringLiteral("表.txt"), "1 2 3\r\n1 4 9\r\n");
    for (QWidget* target : {static_cast<QWidget*>(Text1()->viewport()), static_cast<QWidget*>(&Window()),
                            static_cast<QWidget*>(Text2()->viewport())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        Text1()->setPlainText(QStringLiteral("old"));
        Window().SetResultText("old result");
        DropFile(target, table);
        EXPECT_EQ(Window().Text1()->TextUtf8(), "1 2 3\r\n1 4 9\r\n");
        EXPECT_TRUE(Window().ResultText().empty());
        EXPECT_EQ(Window().StatusText(), QFileInfo(table).absoluteFilePath());
    }
    EXPECT_TRUE(m_dialogs.Seen().isEmpty());
}

// The same questions and messages as 打开: above 1500 bytes the question, No keeps both areas; an
// empty file empties them and says so; a file that is no text is refused.
TEST_F(FileDrop, ADroppedFileGetsTheQuestionsAndMessagesOfOpen) {
    Text1()->setPlainText(QStringLiteral("kept"));
    m_dialogs.PressNo();
    DropFile(Text1()->viewport(), WriteFile(QStringLiteral("large.txt"), QByteArray(1501, '7')));
    m_dialogs.ExpectAllAnswered();
    ASSERT_EQ(m_dialogs.Seen().size(), 1);
    EXPECT_EQ(m_dialogs.Seen()[0].text, QStringLiteral("文件太大，如果打开可能要等一段时间，是否仍要继续？"));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("kept"));

    m_dialogs.PressOk();
    DropFile(&Window(), WriteFile(QStringLiteral("empty.txt"), QByteArray()));
    m_dialogs.ExpectAllAnswered();
    ASSERT_EQ(m_dialogs.Seen().size(), 2);
    EXPECT_EQ(m_dialogs.Seen()[1].text, QStringLiteral("文件为空，请重新选择文件#"));
    EXPECT_TRUE(Text1()->toPlainText().isEmpty());

    Text1()->setPlainText(QStringLiteral("kept"));
    m_dialogs.PressOk();
    DropFile(Text1()->viewport(), WriteFile(QStringLiteral("binary.txt"), QByteArray("1 2\0\x01\x02", 6)));
    m_dialogs.ExpectAllAnswered();
    ASSERT_EQ(m_dialogs.Seen().size(), 3);
    EXPECT_EQ(m_dialogs.Seen()[2].text, QStringLiteral("文件不是文本文件，不能打开！"));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("kept"));
}

// Text goes in at the drop point as the paste command puts it in: CR LF and lone CR as line breaks.
// A drop of something else (no text, no local file) is not taken.
TEST_F(FileDrop, DroppedTextIsInsertedAsAPasteAndOtherDropsAreNotTaken) {
    Text1()->setPlainText(QString());
    QMimeData text;
    text.setText(QStringLiteral("1 2 3\r\n1 4 9\r5"));
    EXPECT_TRUE(Drop(Text1()->viewport(), text));
    EXPECT_EQ(Window().Text1()->TextUtf8(), "1 2 3\r\n1 4 9\r\n5");
    EXPECT_EQ(Window().StatusText(), QStringLiteral("函数表输入区(可编辑)"));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/t.txt"))});
    EXPECT_FALSE(Drop(&Window(), web));
    EXPECT_EQ(Window().Text1()->TextUtf8(), "1 2 3\r\n1 4 9\r\n5");
    EXPECT_TRUE(m_dialogs.Seen().isEmpty());
}

using InputAreaTest = test::MainWindowTest;

// A table row of thousands of characters keeps its shaped glyphs between paints (the window repaints
// the area whenever another window takes or gives back the focus); short lines do not.
bool KeepsShaped(const QTextBlock& block) {
    return block.layout()->cacheEnabled();
}

TEST_F(InputAreaTest, LongLinesKeepTheirShapedGlyphsBetweenPaints) {
    const QString longRow = QStringLiteral("1.5 ").repeated(2000);
    Text1()->setPlainText(QStringLiteral("1 2 3\n") + longRow + QStringLiteral("\n4 5"));
    const QTextDocument* document = Text1()->document();
    EXPECT_FALSE(KeepsShaped(document->findBlockByNumber(0)));
    EXPECT_TRUE(KeepsShaped(document->findBlockByNumber(1)));
    EXPECT_FALSE(KeepsShaped(document->findBlockByNumber(2)));
    // A short line typed long.
    QTextCursor cursor(document->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(longRow);
    EXPECT_TRUE(KeepsShaped(document->findBlockByNumber(2)));
}

}  // namespace
}  // namespace korvane
