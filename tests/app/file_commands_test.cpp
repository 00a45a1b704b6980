// The file commands driven through a fake main window and scripted dialogs: every box they show is
// recorded and checked, and every file they write is checked byte for byte.

#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QStringDecoder>
#include <QStringEncoder>
#include <deque>

#include "methods/expected_texts.h"
#include "support/file_test_support.h"
#include "text/size_limits.h"

namespace korvane {
namespace {

using test::Entries;
using test::ReadBytes;
using test::WriteBytes;

// Descriptions and patterns alternate between the bars. The stored dialog filter keeps this form,
// while kQtFilter below is the converted form that reaches the dialogs and so appears in the
// transcripts.
const QString kFilter = QStringLiteral("文本文件(*.txt)|*.txt|所有文件(*.*)|*.*");
const QString kStatusIdle = QStringLiteral("状态");
const QString kAskLargeFile = QStringLiteral("文件太大，如果打开可能要等一段时间，是否仍要继续？");
const QString kAskLargeFileTitle = QStringLiteral("温馨提示");
const QString kFileTooLarge = QStringLiteral("文件太大，不能打开！");
const QString kWarningTitle = QStringLiteral("警告");
const QString kFileEmpty = QStringLiteral("文件为空，请重新选择文件#");
const QString kResultEmpty = QStringLiteral("结果为空，不能保存#");
const QString kNotSaved = QStringLiteral("你没有存盘,数据没有被保存下来！");
const QString kSaveFailed = QStringLiteral("操作有误！");
const QString kQtFilter = QStringLiteral("文本文件(*.txt) (*.txt);;所有文件(*.*) (*)");
const QString kAppTitle =
    QString::fromUtf8(expected::kApplicationTitle.data(), expected::kApplicationTitle.size());

// Builds the expected contents of a saved file. An ASCII character takes one byte and a Chinese
// one two, so lengths here are bytes and differ from QString::size().
std::string GbkBytes(const QString& text) {
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return QByteArray(encoder(text)).toStdString();
}

// The main window as far as the file commands see it.
class FakeHost : public FileHost {
  public:
    // The scripted dialogs open no window, so there is no parent to give.
    QWidget* DialogParent() override { return nullptr; }
    void SetInputText(const QString& text) override { input = text; }
    // Keeps each appended piece apart as well as joining it to the input, so a test can check both
    // the whole text and where it was cut. SetInputText leaves the chunks alone, and a test that
    // loads several files clears them itself.
    void AppendInputText(const QString& text) override {
        input += text;
        chunks.push_back(text);
    }
    const std::string& ResultText() const override { return result; }
    void SetResultText(std::string text) override { result = std::move(text); }
    void SetStatusText(const QString& text) override { status = text; }
    void ShowLoadProgress(int maximum) override {
        progress.push_back(QStringLiteral("show %1").arg(maximum));
        progressVisible = true;
    }
    // Values go into their own list and not into `progress`, which therefore holds just the show
    // and hide steps and can be compared as a whole.
    void SetLoadProgress(int value) override { lastProgress = value, progressValues.push_back(value); }
    // Notes the value the bar had when it was hidden: "hide at 0" means it was set back to 0
    // first, and "hide at -1" that no value was ever set.
    void HideLoadProgress() override {
        progress.push_back(QStringLiteral("hide at %1").arg(lastProgress));
        progressVisible = false;
    }

    QString input;
    std::string result;
    QString status;
    QStringList chunks;
    QStringList progress;
    std::vector<int> progressValues;
    int lastProgress = -1;
    bool progressVisible = false;
};

// Dialogs that answer from a script and write down every box they are asked to show.
class ScriptedDialogs : public FileDialogs {
  public:
    QString GetOpenFileName(const QString& fileName, const QString& filter) override {
        transcript << QStringLiteral("open [%1] %2").arg(fileName, filter);
        return NextName();
    }
    // The suffix for confirmOverwrite is what tells a Save As box from a Save box in the
    // transcript.
    QString GetSaveFileName(const QString& fileName, const QString& filter, bool confirmOverwrite) override {
        transcript << QStringLiteral("save [%1] %2%3")
                          .arg(fileName, filter,
                               confirmOverwrite ? QStringLiteral(" asks to replace") : QString());
        return NextName();
    }
    // A box with just OK has one possible answer and uses nothing from the script. A question
    // takes the next scripted answer; without one the test fails, but No is returned so that the
    // command can still run to its end.
    MessageAnswer MessageBox(const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon icon, MessageAnswer defaultAnswer) override {
        if (buttons == MessageButtons::Ok) {
            transcript << Message(text, title, icon);
            return MessageAnswer::Ok;
        }
        transcript << Question(text, title, icon, defaultAnswer);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return MessageAnswer::No;
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Writes a message the way MessageBox records it, and MessageBox itself calls this, so
    // expected and recorded lines cannot drift apart in wording. The defaults describe a plain
    // notice under the application title.
    static QString Message(const QString& text, const QString& title = kAppTitle,
                           MessageIcon icon = MessageIcon::None) {
        return QStringLiteral("message %1: %2 (icon %3)").arg(title, text).arg(static_cast<int>(icon));
    }
    static QString Question(const QString& text, const QString& title, MessageIcon icon,
                            MessageAnswer defaultAnswer) {
        return QStringLiteral("question %1: %2 (icon %3, default %4)")
            .arg(title, text)
            .arg(static_cast<int>(icon))
            .arg(defaultAnswer == MessageAnswer::Yes ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    // Spells out the same format as GetOpenFileName, and SaveBox and SaveAsBox that of
    // GetSaveFileName; a change to one side needs the same change to the other.
    static QString OpenBox(const QString& proposed) {
        return QStringLiteral("open [%1] %2").arg(proposed, kQtFilter);
    }
    static QString SaveBox(const QString& proposed) {
        return QStringLiteral("save [%1] %2").arg(proposed, kQtFilter);
    }
    // The brackets are empty because Save As is expected to propose no name, even after an earlier
    // save.
    static QString SaveAsBox() { return QStringLiteral("save [] %1 asks to replace").arg(kQtFilter); }

    // File names for the coming dialogs, open and save alike, taken from the front. An empty name
    // stands for a cancelled dialog.
    std::deque<QString> names;
    std::deque<MessageAnswer> answers;
    QStringList transcript;

  private:
    // A dialog with no scripted name fails the test and then counts as cancelled, so the command
    // under test does not go on to write a file.
    QString NextName() {
        if (names.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return {};
        }
        QString name = names.front();
        names.pop_front();
        return name;
    }
};

// Built during static initialisation from kAskLargeFile and kAskLargeFileTitle. Namespace
// variables of one source file are initialised in the order they are written, so this must stay
// below them.
const QString kLargeFileQuestion =
    ScriptedDialogs::Question(kAskLargeFile, kAskLargeFileTitle, MessageIcon::Question, MessageAnswer::No);
const QString kTooLargeMessage =
    ScriptedDialogs::Message(kFileTooLarge, kWarningTitle, MessageIcon::Critical);

// Each test gets a fresh folder, host and script. It queues names and answers with Choose, runs
// commands, then compares the transcript, the host's fields and the files on disk.
class FileCommandsTest : public ::testing::Test {
  protected:
    FileCommandsTest() {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The pointer is taken before ownership moves into FileCommands, since `dialogs` is null
        // afterwards. It is valid for as long as m_commands keeps the object.
        m_dialogs = dialogs.get();
        m_commands = std::make_unique<FileCommands>(m_host, std::move(dialogs));
    }
    // Leftover names or answers mean that a command showed fewer boxes than the test scripted. The
    // body runs before the members are destroyed, so m_dialogs can still be read here.
    ~FileCommandsTest() override {
        EXPECT_TRUE(m_dialogs->names.empty()) << "file names left unused";
        EXPECT_TRUE(m_dialogs->answers.empty()) << "answers left unused";
    }

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    // Answers the next file dialog with `path` and the next questions with `answers`.
    void Choose(const QString& path, std::initializer_list<MessageAnswer> answers = {}) {
        // Both queues are appended to, so several Choose calls can be made ahead and are used up
        // in the order they were made.
        m_dialogs->names.push_back(path);
        m_dialogs->answers.insert(m_dialogs->answers.end(), answers);
    }
    // Empties the transcript while returning it, so the next check sees just the boxes shown since
    // this one.
    QStringList TakeTranscript() { return std::exchange(m_dialogs->transcript, {}); }
    // Sets the fields directly, leaving chunks and progress untouched. ExpectBothAreasUnchanged
    // repeats these literals, and the two must be changed together.
    void GiveBothAreasText() {
        m_host.input = QStringLiteral("1 2\r\n3 4");
        m_host.result = "old result";
    }
    void ExpectBothAreasUnchanged() {
        EXPECT_EQ(m_host.input, QStringLiteral("1 2\r\n3 4"));
        EXPECT_EQ(m_host.result, "old result");
    }

    // Members are destroyed from the last to the first: the commands go before the host they work
    // on, and the temporary folder goes last.
    QTemporaryDir m_dir;
    FakeHost m_host;
    ScriptedDialogs* m_dialogs = nullptr;
    std::unique_ptr<FileCommands> m_commands;
};

TEST_F(FileCommandsTest, NewEmptiesBothAreasAndResetsTheStatus) {
    GiveBothAreasText();
    m_host.status = QStringLiteral("/somewhere/a.txt");
    m_commands->New();
    EXPECT_TRUE(m_host.input.isEmpty());
    EXPECT_TRUE(m_host.result.empty());
    EXPECT_EQ(m_host.status, kStatusIdle);
    // Both areas held text, yet New is expected to clear them without asking anything.
    EXPECT_TRUE(TakeTranscript().isEmpty());
}

// Every entry ends in its patterns in brackets, where "*.*" means every file as it does on Windows
// (a name without a dot included); the dialogs show only the descriptions.
TEST(FileFilter, TheDialogFilterBecomesQtsForm) {
    EXPECT_EQ(QtFileFilter(kFilter), kQtFilter);
    EXPECT_EQ(QtFileFilter(QStringLiteral("Text|*.txt|All|*")), QStringLiteral("Text (*.txt);;All (*)"));
    // Patterns separated by semicolons become separated by spaces, and "*.*" turns into "*" inside
    // a list too.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Tables|*.txt;*.*")), QStringLiteral("Tables (*.txt *)"));
}

// The size limits of Open, by the file's length in bytes.
// The refusal starts at the input limit the CLI shares (64 MiB); the question stays above 1500 bytes.
TEST_F(FileCommandsTest, OpenAsksAboutLargeFilesAndRefusesHugeOnes) {
    // The limit is written out as a number, 67108864 bytes, and the assertion ties it to
    // kInputLimit, so a change of the shared limit stops the build until these cases are looked at
    // again.
    constexpr int kLimit = 64 * 1024 * 1024;
    static_assert(kLimit == kInputLimit);
    const struct {
        int bytes;
        std::optional<MessageAnswer> answer;  // to the large-file question, when it is asked
        bool loads;
    } cases[] = {
        {1, {}, true},
        {1500, {}, true},
        {1501, MessageAnswer::Yes, true},
        {1501, MessageAnswer::No, false},
        {65536, MessageAnswer::Yes, true},
        {300000, MessageAnswer::Yes, true},
        {300000, MessageAnswer::No, false},
        {kLimit - 1, MessageAnswer::Yes, true},
        {kLimit, MessageAnswer::Yes, false},
        {kLimit + 1, MessageAnswer::Yes, false},
        {kLimit, MessageAnswer::No, false},
    };
    QString previous;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytes << " bytes");
        const QString path = PathOf(QStringLiteral("t%1.txt").arg(c.bytes));
        std::string content(static_cast<std::size_t>(c.bytes), '7');
        // The digits are plain ASCII, so bytes and characters agree in number. The leading CR LF
        // checks that line ends arrive unchanged; the one-byte file has no room for it and stays
        // "7".
        if (c.bytes >= 2) content.replace(0, 2, "\r\n");
        WriteBytes(path, content);
        GiveBothAreasText();
        m_host.status = QStringLiteral("before");
        // The host is shared by the cases and chunks pile up, so without this the chunk count
        // below would include earlier files.
        m_host.chunks.clear();
        if (c.answer) {
            Choose(path, {*c.answer});
        } else {
            Choose(path);
        }
        m_commands->Open();

        QStringList expected{ScriptedDialogs::OpenBox(previous)};
        // The chosen file is proposed next time even when it was declined or refused, so
        // `previous` moves on in every case.
        previous = path;
        if (c.answer) expected << kLargeFileQuestion;
        // The refusal comes after the question: 67108864 bytes answered Yes give the open box, the
        // question and the refusal, while the same size answered No ends at the question.
        if (c.bytes >= kLimit && c.answer == MessageAnswer::Yes) expected << kTooLargeMessage;
        EXPECT_EQ(TakeTranscript(), expected);
        if (c.loads) {
            // Compared inside EXPECT_TRUE so that a failure does not print texts of up to 64 MiB.
            EXPECT_TRUE(m_host.input.toStdString() == content);
            EXPECT_LE(m_host.chunks.size(), 17) << "a large file loads in a few steps";
            EXPECT_TRUE(m_host.result.empty());
            EXPECT_EQ(m_host.status, QFileInfo(path).absoluteFilePath());
        } else {
            ExpectBothAreasUnchanged();
            EXPECT_EQ(m_host.status, QStringLiteral("before"));
        }
    }
}

// A cancelled dialog does not make the component forget the file of its last use.
TEST_F(FileCommandsTest, OpenProposesTheLastOpenedFile) {
    const QString path = PathOf(QStringLiteral("a.txt"));
    WriteBytes(path, "1 2");
    Choose(path);
    m_commands->Open();
    Choose(QString());
    m_commands->Open();
    Choose(path);
    m_commands->Open();
    EXPECT_EQ(TakeTranscript(), (QStringList{ScriptedDialogs::OpenBox({}), ScriptedDialogs::OpenBox(path),
                                             ScriptedDialogs::OpenBox(path)}));
    EXPECT_EQ(m_commands->CommonDialog1().FileName, path);
    // The filter stays in its bar-separated form here; the transcript above shows the converted
    // one.
    EXPECT_EQ(m_commands->CommonDialog1().Filter, kFilter);
}

TEST_F(FileCommandsTest, OpenOfAnEmptyFileEmptiesBothAreasAndSaysSo) {
    const QString path = PathOf(QStringLiteral("empty.txt"));
    WriteBytes(path, "");
    GiveBothAreasText();
    m_host.status = QStringLiteral("before");
    Choose(path);
    m_commands->Open();
    EXPECT_EQ(TakeTranscript(),
              (QStringList{ScriptedDialogs::OpenBox({}), ScriptedDialogs::Message(kFileEmpty)}));
    EXPECT_TRUE(m_host.input.isEmpty());
    EXPECT_TRUE(m_host.result.empty());
    // An empty file clears the areas but does not count as loaded: the status keeps its old text
    // and the progress bar is not shown.
    EXPECT_EQ(m_host.status, QStringLiteral("before"));
    EXPECT_TRUE(m_host.progress.isEmpty());
}

TEST_F(FileCommandsTest, CancellingOpenChangesNothing) {
    GiveBothAreasText();
    Choose(QString());
    m_commands->Open();
    EXPECT_EQ(TakeTranscript(), QStringList{ScriptedDialogs::OpenBox({})});
    ExpectBothAreasUnchanged();
    EXPECT_TRUE(m_host.status.isEmpty());
}

// A GBK file of double-byte characters: every character arrives unchanged and in order, in a few
// chunks that never split a CR LF, and the bar counts characters, so it stops short of the byte count.
TEST_F(FileCommandsTest, OpenLoadsGbkTextInChunksWithTheProgressBar) {
    // One round adds 19 characters, which are 29 bytes in GBK: ten double-byte characters and nine
    // ASCII ones. The loop stops after 1579 rounds, at 30001 characters and 45791 bytes, which is
    // above 1500, so Open asks its question and needs the Yes below.
    QString text;
    while (text.size() < 30000)
        text += QStringLiteral(
            "此为所输入的函数表。"
            "\r\n1 2 3\r\n");
    const std::string bytes = GbkBytes(text);
    ASSERT_LT(bytes.size(), 65536u);
    const QString path = PathOf(QStringLiteral("函数表.txt"));
    WriteBytes(path, bytes);
    Choose(path, {MessageAnswer::Yes});
    m_commands->Open();

    EXPECT_EQ(m_host.input, text);
    EXPECT_GT(m_host.chunks.size(), 1);
    EXPECT_LT(m_host.chunks.size(), 20);
    for (const QString& chunk : m_host.chunks)
        EXPECT_FALSE(chunk.endsWith(u'\r'));
    // The maximum is the byte count, 45791, and the bar is set back to 0 before it is hidden.
    EXPECT_EQ(m_host.progress,
              (QStringList{QStringLiteral("show %1").arg(bytes.size()), QStringLiteral("hide at 0")}));
    ASSERT_GE(m_host.progressValues.size(), 2u);
    // The last value is that reset to 0, so the one before it is where loading ended: 30001 of
    // 45791.
    EXPECT_EQ(m_host.progressValues[m_host.progressValues.size() - 2], text.size());
    EXPECT_LT(text.size(), static_cast<qsizetype>(bytes.size()));
    EXPECT_FALSE(m_host.progressVisible);
}

TEST_F(FileCommandsTest, OpenRefusesFilesThatCannotBeReadAsTextAndKeepsBothAreas) {
    const QString cannotOpen = QStringLiteral("文件不能打开！");
    const QString notText = QStringLiteral("文件不是文本文件，不能打开！");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so Open has
    // to turn it down without waiting.
    ASSERT_EQ(::mkfifo(PathOf(QStringLiteral("pipe")).toLocal8Bit().constData(), 0600), 0);
    QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    const struct {
        const char* name;
        std::optional<std::string> bytes;  // none: the file is not created here
        QString message;
    } cases[] = {
        {"missing.txt", std::nullopt, cannotOpen},
        {"folder", std::nullopt, cannotOpen},
        {"pipe", std::nullopt, cannotOpen},
        {"invalid.txt", std::string("1 2 3\r\n\xFF\xFF"), notText},
        {"lone-lead.txt", std::string("1 2 3\r\n4 5 \xB4"), notText},
        {"bom-then-gbk.txt", std::string("\xEF\xBB\xBF\xB4\xCB"), notText},
        {"binary.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20), notText},
    };
    // The last bytes of lone-lead.txt start a double-byte character that never ends. In
    // bom-then-gbk.txt the mark settles on UTF-8, and the GBK bytes after it are expected to be
    // refused, not read as GBK. binary.png is built with an explicit length because it contains
    // zero bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QString::fromUtf8(c.name));
        if (c.bytes) WriteBytes(path, *c.bytes);
        GiveBothAreasText();
        Choose(path);
        m_commands->Open();
        const QStringList transcript = TakeTranscript();
        // Stops the test if a box is absent, since the next line indexes the second entry.
        ASSERT_EQ(transcript.size(), 2);
        EXPECT_EQ(transcript[1], ScriptedDialogs::Message(c.message, kWarningTitle, MessageIcon::Critical));
        ExpectBothAreasUnchanged();
        EXPECT_TRUE(m_host.progress.isEmpty());
    }
}

TEST_F(FileCommandsTest, OpenReadsUtf8FilesAsUtf8) {
    const QString path = PathOf(QStringLiteral("utf8.txt"));
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow: "\xBF1" would be read as one escape. The mark itself is not expected in the input
    // area.
    WriteBytes(path,
               "\xEF\xBB\xBF"
               "1 2\r\n\xE4\xB8\xAD\xE6\x96\x87");
    Choose(path);
    m_commands->Open();
    EXPECT_EQ(m_host.input, QString::fromUtf8("1 2\r\n\xE4\xB8\xAD\xE6\x96\x87"));
}

TEST_F(FileCommandsTest, SaveWritesTheResultExactlyInGbk) {
    const QString text = QStringLiteral(
        "此为所输入的函数表。"
        "\r\n"
        "所求的抛物线插值（即二次拉格朗日插值）的函数为："
        "\r\nF(x)=1+2*x\r\n");
    const struct {
        const char* name;
        std::string result;
    } cases[] = {
        {"ending in CR LF", text.toStdString()},
        {"without a final line break", text.chopped(2).toStdString()},
        {"with the euro sign", "\xE2\x82\xAC 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is the file name, so reading back this very path also shows that no
        // extension is added.
        const QString path = PathOf(QString::fromUtf8(c.name));
        m_host.result = c.result;
        Choose(path);
        m_commands->SaveAs();
        EXPECT_EQ(ReadBytes(path), GbkBytes(QString::fromStdString(c.result)));
        EXPECT_EQ(m_host.status, QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(TakeTranscript(), QStringList{ScriptedDialogs::SaveAsBox()});
    }
}

// What Save writes, Open loads again unchanged: the input area then holds the result text.
TEST_F(FileCommandsTest, ASavedResultOpensAsTheSameText) {
    const QString text = QStringLiteral(
        "此为所输入的函数表。"
        "\r\n"
        "所求的抛物线插值（即二次拉格朗日插值）的函数为："
        "\r\nF(x)=1+2*x\r\n");
    const QString path = PathOf(QStringLiteral("r.txt"));
    // The leading spaces stand for aligned columns and must survive both the save and the load.
    const std::string saved =
        (QStringLiteral("                       1                       2\r\n") + text).toStdString();
    m_host.result = saved;
    Choose(path);
    m_commands->Save();
    Choose(path);
    m_commands->Open();
    EXPECT_EQ(m_host.input.toStdString(), saved);
    EXPECT_TRUE(m_host.result.empty());
}

TEST_F(FileCommandsTest, SaveAsksOnceAndThenKeepsWritingTheSameFile) {
    const QString path = PathOf(QStringLiteral("r.txt"));
    m_host.result = "first";
    Choose(path);
    m_commands->Save();
    m_host.result = "second";
    m_commands->Save();
    m_host.result = "third";
    // "third" is one byte shorter than "second", so a save that failed to drop the old contents
    // would leave a stray "d" at the end.
    m_commands->Save();
    EXPECT_EQ(TakeTranscript(), QStringList{ScriptedDialogs::SaveBox({})});
    EXPECT_EQ(ReadBytes(path), "third");
    EXPECT_EQ(m_commands->ResultsFileName(), path);
    EXPECT_EQ(m_host.status, QFileInfo(path).absoluteFilePath());
}

TEST_F(FileCommandsTest, OpenThenSaveAsksAgainProposingThePreviousName) {
    const QString saved = PathOf(QStringLiteral("r.txt"));
    const QString table = PathOf(QStringLiteral("t.txt"));
    WriteBytes(table, "1 2\r\n3 4");
    m_host.result = "result";
    Choose(saved);
    m_commands->Save();
    Choose(table);
    m_commands->Open();
    // Opening a table makes Save forget its target, so it cannot silently overwrite the earlier
    // result; the old name lives on just as the proposal in the next save box.
    EXPECT_TRUE(m_commands->ResultsFileName().isEmpty());
    m_host.result = "again";
    Choose(saved);
    m_commands->Save();
    EXPECT_EQ(TakeTranscript(), (QStringList{ScriptedDialogs::SaveBox({}), ScriptedDialogs::OpenBox({}),
                                             ScriptedDialogs::SaveBox(saved)}));
    EXPECT_EQ(ReadBytes(saved), "again");
}

TEST_F(FileCommandsTest, SaveAsLeavesSavesOwnFileAlone) {
    const QString saved = PathOf(QStringLiteral("r.txt"));
    const QString other = PathOf(QStringLiteral("other.txt"));
    m_host.result = "one";
    Choose(saved);
    m_commands->Save();
    Choose(other);
    m_commands->SaveAs();
    m_host.result = "two";
    // No name is queued, so this has to go back to the first file; a dialog here would fail the
    // test in NextName.
    m_commands->Save();
    EXPECT_EQ(TakeTranscript(), (QStringList{ScriptedDialogs::SaveBox({}), ScriptedDialogs::SaveAsBox()}));
    EXPECT_EQ(ReadBytes(saved), "two");
    EXPECT_EQ(ReadBytes(other), "one");
    EXPECT_EQ(m_host.status, QFileInfo(saved).absoluteFilePath());
}

TEST_F(FileCommandsTest, EmptyResultsAndCancelledDialogs) {
    // These two cancellations are used by the second Save and by Save As, as the first Save stops
    // at its message.
    Choose(QString());
    Choose(QString());
    m_commands->Save();  // empty result: no dialog
    m_host.result = "r";
    m_commands->Save();
    m_commands->SaveAs();
    EXPECT_EQ(TakeTranscript(),
              (QStringList{ScriptedDialogs::Message(kResultEmpty), ScriptedDialogs::SaveBox({}),
                           ScriptedDialogs::Message(kNotSaved), ScriptedDialogs::SaveAsBox(),
                           ScriptedDialogs::Message(kNotSaved)}));
    EXPECT_EQ(Entries(m_dir.path()), QStringList{});
    EXPECT_TRUE(m_host.status.isEmpty());

    // Save As of an empty result area writes an empty file.
    m_host.result.clear();
    const QString path = PathOf(QStringLiteral("empty.txt"));
    Choose(path);
    // Unlike Save, which refuses an empty result, Save As accepts it.
    m_commands->SaveAs();
    EXPECT_EQ(TakeTranscript(), QStringList{ScriptedDialogs::SaveAsBox()});
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QStringLiteral("empty.txt")});
    EXPECT_EQ(ReadBytes(path), "");
}

// A result of any length is kept: far beyond 32767 characters, with double-byte characters and
// CR LF line ends, Save and Save As write it whole and it reads back as it was.
TEST_F(FileCommandsTest, ResultsOfAnyLengthAreSavedWhole) {
    QString line = QStringLiteral("拉格朗日插值多项式: ");
    for (int k = 0; k < 300; ++k)
        line += QStringLiteral("(x-%1)*").arg(k);
    QString longest;
    for (int i = 0; i < 60; ++i)
        longest += line + QStringLiteral("\r\n");
    // A line has 2303 characters with its CR LF: 11 of heading, 2290 of factors and 2 of line end.
    // Sixty of them make 138180.
    ASSERT_GT(longest.size(), 100000);
    m_host.result = longest.toStdString();

    const QString path = PathOf(QStringLiteral("r.txt"));
    Choose(path);
    m_commands->Save();
    const QString other = PathOf(QStringLiteral("other.txt"));
    Choose(other);
    m_commands->SaveAs();
    EXPECT_EQ(TakeTranscript(), (QStringList{ScriptedDialogs::SaveBox({}), ScriptedDialogs::SaveAsBox()}));
    for (const QString& saved : {path, other}) {
        const std::string bytes = ReadBytes(saved);
        EXPECT_EQ(bytes, GbkBytes(longest));
        QStringDecoder decoder("GBK");
        EXPECT_EQ(QString(decoder(QByteArray::fromStdString(bytes))), longest);
    }
    EXPECT_EQ(m_host.status, QFileInfo(other).absoluteFilePath());
}

TEST_F(FileCommandsTest, ACharacterGbkCannotHoldIsReportedAndNothingIsWritten) {
    const QString path = PathOf(QStringLiteral("r.txt"));
    WriteBytes(path, "old");
    m_host.result = "1 2\r\nx\xF0\x9F\x98\x80";
    Choose(path);
    m_commands->Save();
    EXPECT_EQ(
        TakeTranscript(),
        (QStringList{
            ScriptedDialogs::SaveBox({}),
            ScriptedDialogs::Message(
                QStringLiteral("结果中的字符“%1”（U+1F600，第2行）不能保存到文本文件，数据没有被保存下来！")
                    .arg(QString::fromUtf8("\xF0\x9F\x98\x80")))}));
    EXPECT_EQ(ReadBytes(path), "old");
    // The failed save must leave no temporary file beside the old one either.
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QStringLiteral("r.txt")});
}

TEST_F(FileCommandsTest, SavingOntoSomethingThatIsNotAFileFails) {
    const QString fifo = PathOf(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    m_host.result = "r";
    Choose(fifo);
    m_commands->Save();
    Choose(m_dir.path());
    m_commands->SaveAs();
    EXPECT_EQ(TakeTranscript(),
              (QStringList{ScriptedDialogs::SaveBox({}), ScriptedDialogs::Message(kSaveFailed),
                           ScriptedDialogs::SaveAsBox(), ScriptedDialogs::Message(kSaveFailed)}));
    struct stat info {};
    ASSERT_EQ(::stat(fifo.toLocal8Bit().constData(), &info), 0);
    // A save that replaced the target by renaming a new file over it would have turned the pipe
    // into a regular file.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(FileCommandsTest, ASaveOntoAFullDiskFailsAndKeepsTheOldFile) {
    test::SmallFileSystem disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    const QString path = disk.Path() + QStringLiteral("/old.txt");
    const std::string old = GbkBytes(QStringLiteral("此为所输入的函数表。"));
    WriteBytes(path, old);
    // The filler takes 40960 of the 65536 bytes, leaving at most 24576, so the 30000-byte result
    // cannot fit even if the old file's space were reused.
    WriteBytes(disk.Path() + QStringLiteral("/filler"), std::string(40 * 1024, 'f'));

    m_host.result = std::string(30000, 'n');
    Choose(path);
    m_commands->Save();
    EXPECT_EQ(TakeTranscript(),
              (QStringList{ScriptedDialogs::SaveBox({}), ScriptedDialogs::Message(kSaveFailed)}));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(disk.Path()), (QStringList{QStringLiteral("filler"), QStringLiteral("old.txt")}));
    // A name whose save failed is not remembered, so it will not be proposed next time.
    EXPECT_TRUE(m_commands->CommonDialog2().FileName.isEmpty());
}

}  // namespace
}  // namespace korvane
