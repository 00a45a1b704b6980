// korvane-cli as the operating system meets it: full and closed output streams, file-size limits,
// pictures replaced whole or not at all, input that cannot be read, and a start that loads no Qt.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_runner.h"

namespace {

namespace fs = std::filesystem;

using korvane::test::CliCall;
using korvane::test::CliOutcome;
using korvane::test::CliStream;
using korvane::test::RunCli;

// Whether this build's korvane-cli has its picture plugin (a build without Qt has none).
constexpr bool kCliDraws = KORVANE_CLI_DRAWS;

// Each test gets its own fixture object and so its own m_scratch, which the helpers fill and
// search. A test builds a command line, starts korvane-cli through RunCli with chosen streams or
// limits, and then judges the exit status, the text on standard error and the files left in the
// folder.
class CliProcess : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return m_scratch.Path(name); }
    // Gives back the path of the file it wrote, so a call can stand directly in an argument list.
    std::string File(const std::string& name, const std::string& bytes) const {
        return m_scratch.File(name, bytes);
    }
    static std::string Read(const std::string& path) { return korvane::test::ReadFile(path); }

    // The files of the test folder other than those named.
    std::vector<std::string> OtherFiles(const std::vector<std::string>& known) const {
        std::vector<std::string> others;
        // The iterator skips "." and ".." and promises no order, which does not matter while
        // callers compare the result with an empty list.
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
        }
        return others;
    }

    // Leaves t.txt in the folder as a side effect, which is why the checks for leftovers pass that
    // name as known.
    std::string Table() const { return File("t.txt", "1 2 3\r\n1 4 9\r\n"); }

    // A Lagrange run that answers no x and asks for the plot.
    std::vector<std::string> PlotRun(const std::string& target) const {
        // --cancel takes the place of an x and the yes after it accepts the plot. The table is
        // written before the list is returned, so the run finds its input.
        return {"run", "lagrange", "--input", Table(), "--cancel", "--answer", "yes", "--plot", target};
    }

    korvane::test::ScratchFolder m_scratch;
    // Bound while the fixture is constructed, so it has to stay declared after m_scratch.
    const fs::path& m_dir = m_scratch.Folder();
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
        CliStream out;
        const char* reason;
    };
    // /dev/full opens normally and fails on writing, so a short result such as that of 1+2 may
    // show the failure only when buffered output is flushed. A closed descriptor fails with a
    // different error, hence a reason for each target.
    const Target targets[] = {
        {"full device", CliStream::Of("/dev/full"), "No space left on device"},
        {"closed", CliStream::Close(), "Bad file descriptor"},
    };
    // Seven commands against two targets make 14 runs. Standard error is left alone in all of
    // them, so the message can still get out.
    for (const auto& args : commands) {
        for (const Target& target : targets) {
            const CliOutcome o = RunCli({.args = args, .out = target.out});
            EXPECT_EQ(o.status, 2) << args[0] << " " << target.name;
            EXPECT_NE(o.err.find(std::string("cannot write standard output: ") + target.reason),
                      std::string::npos)
                << args[0] << " " << target.name << ": " << o.err;
        }
    }
}

TEST_F(CliProcess, WritingBeyondTheFileSizeLimitFailsInsteadOfKillingTheProcess) {
    const CliOutcome o = RunCli({.args = {"sample", "x", "0", "1", "100000"},
                                 .out = CliStream::Of(Path("out.txt")),
                                 .fileSizeLimit = 4096});
    // SIGXFSZ ends a process by default when it writes past the limit. Signal 0 together with
    // status 2 shows that the write came back as an error instead.
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("cannot write standard output: File too large"), std::string::npos) << o.err;
}

TEST_F(CliProcess, APictureReplacesTheOldFileWholeOrNotAtAll) {
    if (!kCliDraws) GTEST_SKIP() << "korvane-cli has no picture plugin in this build";
    const std::string old = File("p.png", "the old picture");

    // Over the file-size limit the picture cannot be written: the old file stays as it was and no
    // temporary file is left behind.
    const CliOutcome limited =
        RunCli({.args = PlotRun(old), .out = CliStream::Of(Path("out.txt")), .fileSizeLimit = 2048});
    EXPECT_EQ(limited.signal, 0);
    EXPECT_EQ(limited.status, 2);
    EXPECT_NE(limited.err.find(old + " not written: File too large"), std::string::npos) << limited.err;
    // The target existed before the run, so a writer that truncated it before failing would be
    // caught here.
    EXPECT_EQ(Read(old), "the old picture");
    EXPECT_EQ(OtherFiles({"p.png", "t.txt", "out.txt", "err.txt"}), std::vector<std::string>{});

    // Without the limit it is replaced by a complete PNG, keeping the file's permissions.
    ::chmod(old.c_str(), 0640);
    const CliOutcome written = RunCli({.args = PlotRun(old), .out = CliStream::Of(Path("out.txt"))});
    EXPECT_EQ(written.status, 0) << written.err;
    // Kept for the comparison at the end of the test, where the same table has to give the same
    // bytes through the link.
    const std::string png = Read(old);
    // The signature opens a PNG and the IEND chunk closes it, so the two checks together notice a
    // file cut short.
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_NE(png.find("IEND"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(old.c_str(), &info), 0);
    // The mask drops the file type bits. A newly created file would commonly get 0644 under a
    // umask of 022, so 0640 has to come from the old file.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(OtherFiles({"p.png", "t.txt", "out.txt", "err.txt"}), std::vector<std::string>{});

    // Through a symbolic link the file it names is replaced and the link stays.
    const std::string linked = File("linked.png", "the old picture");
    fs::create_symlink(linked, m_dir / "link.png");
    const CliOutcome throughLink =
        RunCli({.args = PlotRun(Path("link.png")), .out = CliStream::Of(Path("out.txt"))});
    EXPECT_EQ(throughLink.status, 0) << throughLink.err;
    // is_symlink looks at the link itself. A rename onto the link's own path would leave a regular
    // file there.
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.png"));
    EXPECT_EQ(Read(linked), png);
}

TEST_F(CliProcess, APictureTargetThatIsNoRegularWritableFileIsRefused) {
    if (!kCliDraws) GTEST_SKIP() << "korvane-cli has no picture plugin in this build";
    // Opening a FIFO for writing normally waits for a reader, and this one has none, so a program
    // that simply opened the target would hang here.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directories(m_dir / "folder");
    // The folder stays writable, so replacing this file by a rename would be possible; the refusal
    // has to come from the file's own permissions.
    const std::string readOnly = File("read-only.png", "kept");
    ::chmod(readOnly.c_str(), 0444);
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
        const CliOutcome o = RunCli({.args = PlotRun(c.target), .out = CliStream::Of(Path("out.txt"))});
        EXPECT_EQ(o.status, 2) << c.target;
        EXPECT_NE(o.err.find(c.target + " not written: " + c.reason), std::string::npos) << o.err;
    }
    EXPECT_EQ(Read(readOnly), "kept");
}

TEST_F(CliProcess, InputThatCannotBeReadIsAReadError) {
    // /proc/self/mem can be opened, but reading it at offset 0 fails because nothing is mapped
    // there. The binary case passes the length 10 explicitly, since a string built from the bare
    // literal would end at the NUL after 5 bytes.
    const struct {
        const char* name;
        CliCall child;
        const char* message;
    } cases[] = {
        {"a directory", {.args = {"run", "linear", "--input", m_dir.string()}}, "Is a directory"},
        {"closed standard input",
         {.args = {"run", "linear"}, .in = CliStream::Close()},
         "cannot read standard input"},
        {"a special file that fails",
         {.args = {"run", "linear", "--input", "/proc/self/mem"}},
         "cannot read"},
        {"endless standard input",
         {.args = {"run", "linear"}, .in = CliStream::Of("/dev/zero")},
         "more than 64 MiB"},
        {"an endless file", {.args = {"run", "linear", "--input", "/dev/zero"}}, "more than 64 MiB"},
        {"binary data",
         {.args = {"run", "linear", "--input", File("nul.txt", std::string("1 2\r\n\0 4\r\n", 10))}},
         "NUL byte"},
    };
    for (const auto& c : cases) {
        // The cases are const, so a copy takes the redirection that lets the test read standard
        // output back from a file.
        CliCall child = c.child;
        child.out = CliStream::Of(Path("out.txt"));
        const CliOutcome o = RunCli(child);
        EXPECT_EQ(o.status, 2) << c.name;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
        // An error found late must not follow a partial result.
        EXPECT_EQ(Read(Path("out.txt")), "") << c.name;
    }
}

TEST_F(CliProcess, AMemoryShortageIsReportedAndNoResultWritten) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit leaves";
#endif
    // No reading of a table can hold 60 MiB of it in 48 MiB of address space.
    const std::string table = File("big.txt", std::string(std::size_t{60} << 20, '1') + "\n1\n");
    const CliOutcome o = RunCli({.args = {"run", "linear", "--input", table, "--answer", "1", "--json"},
                                 .addressSpaceLimit = rlim_t{48} << 20});
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 2);
    // Compared whole, so any further text on standard error fails the test too.
    EXPECT_EQ(o.err, "korvane-cli: out of memory\n");
    EXPECT_EQ(o.out, "");
}

TEST_F(CliProcess, CommandsThatDrawNothingLoadNoQt) {
    const std::vector<std::vector<std::string>> commands = {
        {"methods"},
        {"eval", "x"},
        {"sample", "x", "0", "1", "3"},
        {"run", "lagrange", "--input", Table(), "--answer", "4", "--answer", "yes"},
    };
    for (const auto& args : commands) {
        // LD_DEBUG=libs makes the glibc loader trace its library searches on standard error,
        // including those for libraries loaded while the program runs.
        const CliOutcome o =
            RunCli({.args = args, .out = CliStream::Of(Path("out.txt")), .environment = {"LD_DEBUG=libs"}});
        EXPECT_EQ(o.status, 0) << args[0];
        // Proves that the trace was written; without it, the absence of libQt6 would mean nothing.
        EXPECT_NE(o.err.find("libstdc++"), std::string::npos) << "no loader trace";
        EXPECT_EQ(o.err.find("libQt6"), std::string::npos) << args[0];
    }
    // The picture is painted by the plugin, which brings Qt.
    if (!kCliDraws) return;
    // The counterpart to the loop: the same trace must show Qt once a picture is drawn, so the
    // search for its name is known to work.
    const CliOutcome plot = RunCli({.args = PlotRun(Path("p.png")),
                                    .out = CliStream::Of(Path("out.txt")),
                                    .environment = {"LD_DEBUG=libs"}});
    EXPECT_EQ(plot.status, 0);
    EXPECT_NE(plot.err.find("libQt6Gui"), std::string::npos);
}

}  // namespace
