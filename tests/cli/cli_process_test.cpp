// korvane-cli as the operating system meets it: full and closed output streams, file-size limits,
// pictures replaced whole or not at all, input that cannot be read, and a start that loads no Qt.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the child's standard input or output is.
struct Stream {
    // Inherit leaves the descriptor as the test process has it, and path counts only for File.
    enum Kind { Inherit, Closed, File } kind = Inherit;
    std::string path = {};
    static Stream Close() { return {Closed, {}}; }
    static Stream Of(std::string p) { return {File, std::move(p)}; }
};

// Describes one start of korvane-cli. The defaults let a test name just what it changes, but
// designated initializers must follow the order of the fields here.
struct Child {
    std::vector<std::string> args = {};
    Stream in = {};
    Stream out = {};
    std::optional<rlim_t> fileSizeLimit = {};
    std::vector<std::string> environment = {};  // NAME=VALUE added to the child's
};

// A normal exit sets status and leaves signal at 0, while death by a signal leaves status at -1.
// If the fork or the wait fails, both keep their defaults, and -1 matches no status the tests
// expect.
struct Outcome {
    int status = -1;  // exit status; -1 when the child did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string err;
};

// Gives each test a folder of its own and starts korvane-cli in it through Run, which forks,
// arranges the streams and limits in the child, and collects how it ended. Standard error goes to
// err.txt in that folder and comes back in Outcome; standard output is read from a file only where
// the test redirected it there.
class CliProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        // KORVANE_BIN names a folder, so a value of /opt/bin runs /opt/bin/korvane-cli; without it
        // the path compiled into the test is used.
        const char* bin = std::getenv("KORVANE_BIN");
        m_cli = bin ? std::string(bin) + "/korvane-cli" : std::string(KORVANE_CLI_PATH);
        // The process id keeps test programs running at the same time apart, and the test name
        // does so for tests within one program.
        m_dir = fs::temp_directory_path() / ("korvane-cli-process-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    // GoogleTest calls this after a failed assertion as well, so the folder goes away then too.
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    std::string File(const std::string& name, const std::string& bytes) const {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    static std::string Read(const std::string& path) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Runs the CLI in a child with SIGXFSZ at its default action, as a shell starts it.
    Outcome Run(const Child& child) const {
        const std::string errPath = Path("err.txt");
        // From here to execv the child runs on a copy of the test process, so each way out of the
        // branch must be execv or _exit; returning would run the remaining tests a second time.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // An ignored signal stays ignored across exec, so a test process started that way
            // would hide whether korvane-cli copes with the signal itself.
            std::signal(SIGXFSZ, SIG_DFL);
            const auto place = [](const Stream& stream, int fd, int flags) {
                if (stream.kind == Stream::Closed) ::close(fd);
                if (stream.kind == Stream::File) {
                    // open takes the lowest free descriptor. With standard input closed and output
                    // sent to a file, the file gets 0, is copied to 1, and closing 0 leaves
                    // standard input closed as asked.
                    const int opened = ::open(stream.path.c_str(), flags, 0644);
                    // _exit skips the exit handlers and stdio buffers copied from the test
                    // process. 120 here and 121 after a failed execv differ from the 0 and 2 the
                    // tests expect.
                    if (opened < 0) ::_exit(120);
                    ::dup2(opened, fd);
                    ::close(opened);
                }
            };
            place(child.in, 0, O_RDONLY);
            place(child.out, 1, O_WRONLY | O_CREAT | O_TRUNC);
            // Placed last, so closing standard output beforehand does not disturb it. O_TRUNC
            // leaves just the latest run's messages when a test calls Run repeatedly.
            place(Stream::Of(errPath), 2, O_WRONLY | O_CREAT | O_TRUNC);
            if (child.fileSizeLimit) {
                // Soft and hard limit are both set, so an unprivileged child cannot raise it
                // again. It holds for each file separately, err.txt included.
                const rlimit limit{*child.fileSizeLimit, *child.fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            // putenv keeps the pointer instead of copying the text; the strings belong to the
            // caller's Child and last until execv, which passes the changed environment on.
            for (const std::string& variable : child.environment)
                ::putenv(const_cast<char*>(variable.c_str()));
            // argv[0] is the program itself, and the pointers refer to strings that stay alive
            // until execv replaces the process.
            std::vector<char*> argv{const_cast<char*>(m_cli.c_str())};
            for (const std::string& a : child.args)
                argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(m_cli.c_str(), argv.data());
            ::_exit(121);
        }
        Outcome outcome;
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return outcome;
        if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
        // Read after waitpid, when the child has finished writing.
        outcome.err = Read(errPath);
        return outcome;
    }

    // The files of the test folder other than those named.
    std::vector<std::string> OtherFiles(const std::vector<std::string>& known) const {
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
        }
        return others;
    }

    // Each call rewrites t.txt with the same bytes, so repeated runs within a test start from
    // equal input.
    std::string Table() const { return File("t.txt", "1 2 3\r\n1 4 9\r\n"); }

    // A Lagrange run that answers no x and asks for the plot.
    std::vector<std::string> PlotRun(const std::string& target) const {
        return {"run", "lagrange", "--input", Table(), "--cancel", "--answer", "yes", "--plot", target};
    }

    std::string m_cli;
    fs::path m_dir;
};

TEST_F(CliProcess, EveryCommandReportsAFailedStandardOutput) {
    const std::vector<std::vector<std::string>> commands = {
        {"eval", "--", "1+2"},
        {"sample", "x", "0", "1", "3"},
        {"sample", "x", "0", "1", "200000"},  // fails while writing, not only at the end
        {"methods"},
        {"run", "lagrange", "--input", Table(), "--answer", "4"},
        {"run", "lagrange", "--json", "--input", Table()},
        {"--help"},
    };
    struct Target {
        const char* name;
        Stream out;
        const char* reason;
    };
    // Standard output is already broken when korvane-cli starts: writes to the first target fail
    // with ENOSPC, those to the second with EBADF, and the reasons are the system's texts for
    // these.
    const Target targets[] = {
        {"full device", Stream::Of("/dev/full"), "No space left on device"},
        {"closed", Stream::Close(), "Bad file descriptor"},
    };
    for (const auto& args : commands) {
        for (const Target& target : targets) {
            const Outcome o = Run({.args = args, .out = target.out});
            EXPECT_EQ(o.status, 2) << args[0] << " " << target.name;
            EXPECT_NE(o.err.find(std::string("cannot write standard output: ") + target.reason),
                      std::string::npos)
                << args[0] << " " << target.name << ": " << o.err;
        }
    }
}

TEST_F(CliProcess, WritingBeyondTheFileSizeLimitFailsInsteadOfKillingTheProcess) {
    // The limit counts the size of out.txt, so the first 4096 bytes can be written and the failure
    // comes in the middle of the output.
    const Outcome o = Run({.args = {"sample", "x", "0", "1", "100000"},
                           .out = Stream::Of(Path("out.txt")),
                           .fileSizeLimit = 4096});
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("cannot write standard output: File too large"), std::string::npos) << o.err;
}

TEST_F(CliProcess, APictureReplacesTheOldFileWholeOrNotAtAll) {
    const std::string old = File("p.png", "the old picture");

    // Over the file-size limit the picture cannot be written: the old file stays as it was and no
    // temporary file is left behind.
    const Outcome limited =
        Run({.args = PlotRun(old), .out = Stream::Of(Path("out.txt")), .fileSizeLimit = 2048});
    EXPECT_EQ(limited.signal, 0);
    EXPECT_EQ(limited.status, 2);
    EXPECT_NE(limited.err.find(old + " not written: File too large"), std::string::npos) << limited.err;
    EXPECT_EQ(Read(old), "the old picture");
    // t.txt comes from PlotRun, out.txt and err.txt from Run; any other name would be a leftover
    // of the failed attempt.
    EXPECT_EQ(OtherFiles({"p.png", "t.txt", "out.txt", "err.txt"}), std::vector<std::string>{});

    // Without the limit it is replaced by a complete PNG, keeping the file's permissions.
    ::chmod(old.c_str(), 0640);
    const Outcome written = Run({.args = PlotRun(old), .out = Stream::Of(Path("out.txt"))});
    EXPECT_EQ(written.status, 0) << written.err;
    const std::string png = Read(old);
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_NE(png.find("IEND"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(old.c_str(), &info), 0);
    // The permissions were changed after the limited run, so they must be taken from the file as
    // it stands when the picture is replaced.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(OtherFiles({"p.png", "t.txt", "out.txt", "err.txt"}), std::vector<std::string>{});

    // Through a symbolic link the file it names is replaced and the link stays.
    const std::string linked = File("linked.png", "the old picture");
    fs::create_symlink(linked, m_dir / "link.png");
    const Outcome throughLink = Run({.args = PlotRun(Path("link.png")), .out = Stream::Of(Path("out.txt"))});
    EXPECT_EQ(throughLink.status, 0) << throughLink.err;
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.png"));
    // The link's target must hold the same picture as the direct run, byte for byte.
    EXPECT_EQ(Read(linked), png);
}

TEST_F(CliProcess, APictureTargetThatIsNoRegularWritableFileIsRefused) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directories(m_dir / "folder");
    const std::string readOnly = File("read-only.png", "kept");
    ::chmod(readOnly.c_str(), 0444);
    // The targets cover a device, a pipe, a folder, a file with mode 0444 and a path whose parent
    // does not exist. Each needs its own reason in the message, after the target as it was given.
    const struct {
        std::string target;
        const char* reason;
    } cases[] = {
        {"/dev/full", "not a regular file"},
        {Path("fifo"), "not a regular file"},
        {Path("folder"), "not a regular file"},
        {readOnly, "the file is read-only"},
        {Path("missing/p.png"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        const Outcome o = Run({.args = PlotRun(c.target), .out = Stream::Of(Path("out.txt"))});
        EXPECT_EQ(o.status, 2) << c.target;
        EXPECT_NE(o.err.find(c.target + " not written: " + c.reason), std::string::npos) << o.err;
    }
    // Checked once all targets have been tried; a refusal must leave the contents alone.
    EXPECT_EQ(Read(readOnly), "kept");
}

TEST_F(CliProcess, InputThatCannotBeReadIsAReadError) {
    // The endless inputs can end only by the program's own limit, since /dev/zero has no end of
    // file; without one, Run would keep waiting for the child.
    const struct {
        const char* name;
        Child child;
        const char* message;
    } cases[] = {
        {"a directory", {.args = {"run", "linear", "--input", m_dir.string()}}, "Is a directory"},
        {"closed standard input",
         {.args = {"run", "linear"}, .in = Stream::Close()},
         "cannot read standard input"},
        {"a special file that fails",
         {.args = {"run", "linear", "--input", "/proc/self/mem"}},
         "cannot read"},
        {"endless standard input",
         {.args = {"run", "linear"}, .in = Stream::Of("/dev/zero")},
         "more than 64 MiB"},
        {"an endless file", {.args = {"run", "linear", "--input", "/dev/zero"}}, "more than 64 MiB"},
        {"binary data",
         {.args = {"run", "linear", "--input", File("nul.txt", std::string("1 2\r\n\0 4\r\n", 10))}},
         "NUL byte"},
    };
    for (const auto& c : cases) {
        // Copied because the redirection changes it. Run creates out.txt even when nothing is
        // printed, so the final check reads a file that exists.
        Child child = c.child;
        child.out = Stream::Of(Path("out.txt"));
        const Outcome o = Run(child);
        EXPECT_EQ(o.status, 2) << c.name;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
        EXPECT_EQ(Read(Path("out.txt")), "") << c.name;
    }
}

TEST_F(CliProcess, CommandsThatDrawNothingLoadNoQt) {
    // The run command answers yes as PlotRun does but gives no --plot target, so even an accepted
    // plot must not bring in Qt.
    const std::vector<std::vector<std::string>> commands = {
        {"methods"},
        {"eval", "x"},
        {"sample", "x", "0", "1", "3"},
        {"run", "lagrange", "--input", Table(), "--answer", "4", "--answer", "yes"},
    };
    for (const auto& args : commands) {
        const Outcome o =
            Run({.args = args, .out = Stream::Of(Path("out.txt")), .environment = {"LD_DEBUG=libs"}});
        EXPECT_EQ(o.status, 0) << args[0];
        // Guards the next check: a loader that ignored LD_DEBUG would leave no trace, and the
        // missing libQt6 would then pass for the wrong reason.
        EXPECT_NE(o.err.find("libstdc++"), std::string::npos) << "no loader trace";
        EXPECT_EQ(o.err.find("libQt6"), std::string::npos) << args[0];
    }
    // The picture is painted by the plugin, which brings Qt.
    const Outcome plot = Run({.args = PlotRun(Path("p.png")),
                              .out = Stream::Of(Path("out.txt")),
                              .environment = {"LD_DEBUG=libs"}});
    EXPECT_EQ(plot.status, 0);
    EXPECT_NE(plot.err.find("libQt6Gui"), std::string::npos);
}

}  // namespace
