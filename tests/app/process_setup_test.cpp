// Saving beyond the file-size limit (ulimit -f) in a child process that starts with the signal's
// default action, as the program itself does: the program's own set-up must turn the kernel's
// SIGXFSZ into a failed save instead of the end of the program.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "app/file_commands.h"
#include "app/process_setup.h"
#include "support/file_test_support.h"

namespace korvane {
namespace {

using test::Entries;
using test::ReadBytes;
using test::WriteBytes;

// The main window as Save sees it.
class ResultHost : public FileHost {
  public:
    explicit ResultHost(std::string text) : result(std::move(text)) {}
    QWidget* DialogParent() override { return nullptr; }
    void SetInputText(const QString&) override {}
    void AppendInputText(const QString&) override {}
    const std::string& ResultText() const override { return result; }
    void SetResultText(std::string text) override { result = std::move(text); }
    void SetStatusText(const QString&) override {}
    void ShowLoadProgress(int) override {}
    void SetLoadProgress(int) override {}
    void HideLoadProgress() override {}

    std::string result;
};

// A save dialog that chooses `path`; the texts of the message boxes are kept, one a line.
class ChoosingDialogs : public FileDialogs {
  public:
    ChoosingDialogs(QString path, std::string& messages) : m_path(std::move(path)), m_messages(messages) {}
    QString GetOpenFileName(const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, bool) override { return m_path; }
    MessageAnswer MessageBox(const QString& text, const QString&, MessageButtons, MessageIcon,
                             MessageAnswer) override {
        m_messages += text.toStdString() + '\n';
        return MessageAnswer::Ok;
    }

  private:
    QString m_path;
    std::string& m_messages;
};

TEST(FileSizeLimit, ASaveBeyondTheLimitFailsWithItsMessageAndTheResultStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    const std::string old(20000, 'o');
    WriteBytes(path, old);
    const std::string result = std::string(9000, 'n') + "\r\n此为所输入的函数表。";

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_DFL);
        SetUpProcess();
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string report;
        ResultHost host(result);
        FileCommands commands(host, std::make_unique<ChoosingDialogs>(path, report));
        commands.Save();
        report += host.result == result ? "result kept" : "result changed";
        const bool sent =
            ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the save ended the process with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(report, "操作有误！\nresult kept");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("old.txt")});
}

}  // namespace
}  // namespace korvane
