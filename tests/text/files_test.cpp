// The one file reader and writer: whole replacements or none, kept modes and links, refused targets,
// no temporary file after any failure (a full disk, a file-size limit, a killed writer), reads that
// stop at their limit and never block on special files.

#include "text/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace korvane::text {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Runs `body` in a child process and returns its exit status (or 128 + the signal that ended it).
template <class Body>
int InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every case runs with either kind of temporary file: both must keep the same promises.
class FileWriter : public ::testing::TestWithParam<TemporaryFile> {
  protected:
    FileWrite Write(const std::string& path, std::string_view bytes) const {
        return WriteFile(path, bytes, GetParam());
    }
    test::ScratchFolder m_scratch;
};

TEST_P(FileWriter, CreatesAndReplacesFilesByteForByteAndLeavesNothingElse) {
    const std::string path = m_scratch.Path("结果 1.txt");
    const std::string first("1 2\r\n\xB4\xCB\r\n\0end", 13);
    for (const std::string& bytes : {first, std::string("x"), std::string(), std::string(300000, 'b')}) {
        ASSERT_TRUE(Write(path, bytes).Ok());
        EXPECT_EQ(test::ReadFile(path), bytes);
        EXPECT_EQ(Entries(m_scratch.Folder()), std::set<std::string>{"结果 1.txt"});
    }
}

TEST_P(FileWriter, KeepsTheModeOfTheFileItReplacesAndGivesANewOneTheUsualMode) {
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(Write(m_scratch.Path("new.txt"), "n").Ok());
    EXPECT_EQ(ModeOf(m_scratch.Path("new.txt")), 0644u);
    ::umask(mask);
    for (const mode_t mode : {0600u, 0640u, 0604u, 0222u, 0777u}) {
        const std::string path = m_scratch.File("kept.txt", "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(Write(path, "new").Ok()) << std::oct << mode;
        EXPECT_EQ(ModeOf(path), mode);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(test::ReadFile(path), "new");
    }
}

// A link, a link to a link in another folder and a link to a file not made yet: the file named is
// written and every link stays a link.
TEST_P(FileWriter, WritesThroughSymbolicLinksAndKeepsThem) {
    fs::create_directory(m_scratch.Folder() / "elsewhere");
    const std::string target = m_scratch.File("elsewhere/target.txt", "old");
    fs::create_symlink("elsewhere/target.txt", m_scratch.Folder() / "link.txt");
    fs::create_symlink("../link.txt", m_scratch.Folder() / "elsewhere/second.txt");
    fs::create_symlink("not yet.txt", m_scratch.Folder() / "dangling.txt");

    ASSERT_TRUE(Write(m_scratch.Path("link.txt"), "through one").Ok());
    EXPECT_EQ(test::ReadFile(target), "through one");
    ASSERT_TRUE(Write(m_scratch.Path("elsewhere/second.txt"), "through two").Ok());
    EXPECT_EQ(test::ReadFile(target), "through two");
    ASSERT_TRUE(Write(m_scratch.Path("dangling.txt"), "made").Ok());
    EXPECT_EQ(test::ReadFile(m_scratch.Path("not yet.txt")), "made");

    for (const char* link : {"link.txt", "elsewhere/second.txt", "dangling.txt"}) {
        EXPECT_TRUE(fs::is_symlink(m_scratch.Folder() / link)) << link;
    }
    EXPECT_EQ(Entries(m_scratch.Folder()),
              (std::set<std::string>{"dangling.txt", "elsewhere", "link.txt", "not yet.txt"}));
    EXPECT_EQ(Entries(m_scratch.Folder() / "elsewhere"), (std::set<std::string>{"second.txt", "target.txt"}));

    fs::create_symlink("loop.txt", m_scratch.Folder() / "loop.txt");
    EXPECT_EQ(Write(m_scratch.Path("loop.txt"), "x").error, ELOOP);
}

// Refused by the permission bits, so also for the superuser, who could otherwise write anything.
TEST_P(FileWriter, RefusesReadOnlyFilesAndTargetsThatAreNoRegularFile) {
    const std::string readOnly = m_scratch.File("只读.txt", "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    fs::create_symlink("只读.txt", m_scratch.Folder() / "to read-only");
    ASSERT_EQ(::mkfifo(m_scratch.Path("pipe").c_str(), 0644), 0);
    fs::create_directory(m_scratch.Folder() / "folder");
    const struct {
        std::string path;
        WriteFailure failure;
    } cases[] = {
        {readOnly, WriteFailure::ReadOnly},
        {m_scratch.Path("to read-only"), WriteFailure::ReadOnly},
        {m_scratch.Path("pipe"), WriteFailure::NotRegularFile},
        {m_scratch.Path("folder"), WriteFailure::NotRegularFile},
        {"/dev/null", WriteFailure::NotRegularFile},
        {"", WriteFailure::NoName},
        {m_scratch.Path("no such folder/r.txt"), WriteFailure::CannotCreate},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Write(c.path, "new").failure, c.failure) << c.path;
    }
    EXPECT_EQ(test::ReadFile(readOnly), "old");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    EXPECT_TRUE(fs::is_fifo(m_scratch.Folder() / "pipe"));
    EXPECT_EQ(Entries(m_scratch.Folder()),
              (std::set<std::string>{"folder", "pipe", "to read-only", "只读.txt"}));
}

// A file-size limit stops the write partway (the case in which a writer that did not check every
// write would put a truncated file in place), in a child that ignores SIGXFSZ as both programs do.
TEST_P(FileWriter, AWriteStoppedByTheFileSizeLimitLeavesTheOldFileAndNoTemporary) {
    const std::string path = m_scratch.File("old.txt", std::string(20000, 'o'));
    const int status = InChild([&] {
        IgnoreFileSizeSignal();
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const FileWrite result = Write(path, std::string(20000, 'n'));
        return result.failure == WriteFailure::CannotWrite && result.error == EFBIG ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(path), std::string(20000, 'o'));
    EXPECT_EQ(Entries(m_scratch.Folder()), std::set<std::string>{"old.txt"});
}

TEST_P(FileWriter, AFullFileSystemLeavesTheOldFileAndNoTemporary) {
    const fs::path disk = m_scratch.Folder() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    }
    const std::string path = (disk / "old.txt").string();
    m_scratch.File("disk/old.txt", std::string(1000, 'o'));
    m_scratch.File("disk/filler", std::string(std::size_t{40} * 1024, 'f'));
    for (const std::size_t size : {std::size_t{30000}, std::size_t{200} * 1024}) {
        const FileWrite result = Write(path, std::string(size, 'n'));
        EXPECT_EQ(result.failure, WriteFailure::CannotWrite) << size;
        EXPECT_EQ(result.error, ENOSPC) << size;
        EXPECT_EQ(test::ReadFile(path), std::string(1000, 'o'));
        EXPECT_EQ(Entries(disk), (std::set<std::string>{"filler", "old.txt"}));
    }
    ::umount2(disk.c_str(), MNT_DETACH);
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, FileWriter,
                         ::testing::Values(TemporaryFile::Unnamed, TemporaryFile::Named),
                         [](const auto& info) {
                             return info.param == TemporaryFile::Unnamed ? "Unnamed" : "Named";
                         });

// A writer killed at any moment, and two writers at once: the target is always one whole version
// and the folder holds nothing else (a writer killed in the instant between naming its finished
// file and renaming it leaves that name, which the next write removes).
class FileWriterUnderStress : public ::testing::Test {
  protected:
    // A child that writes `bytes` to the target `times` times (without end for 0).
    pid_t Writer(const std::string& bytes, int times) const {
        const pid_t child = ::fork();
        if (child != 0) return child;
        for (int done = 0; times == 0 || done < times; ++done) {
            if (!WriteFile(m_path, bytes).Ok()) ::_exit(1);
        }
        ::_exit(0);
    }

    test::ScratchFolder m_scratch;
    std::string m_path = m_scratch.Path("p.svg");
    std::string m_a = std::string(3 << 20, 'a');
    std::string m_b = std::string(3 << 20, 'b');
};

// The unnamed temporary file has a name only for the instant before the rename, so a kill almost
// never leaves one (a named temporary would be left by most kills, which land in the write).
TEST_F(FileWriterUnderStress, AWriterKilledAtAnyMomentLeavesOneWholeFileAndNothingElse) {
    ASSERT_TRUE(WriteFile(m_path, m_a).Ok());
    int leftBehind = 0;
    for (int round = 0; round < 16; ++round) {
        const pid_t child = Writer(round % 2 == 0 ? m_b : m_a, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(3000 + 1931 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer failed";
        const std::string now = test::ReadFile(m_path);
        EXPECT_TRUE(now == m_a || now == m_b) << "round " << round << ": " << now.size() << " bytes";
        leftBehind += Entries(m_scratch.Folder()).size() > 1 ? 1 : 0;
        ASSERT_TRUE(WriteFile(m_path, m_a).Ok());
        EXPECT_EQ(Entries(m_scratch.Folder()), std::set<std::string>{"p.svg"}) << "round " << round;
    }
    EXPECT_LE(leftBehind, 4) << "of 16 killed writers left their temporary file";
}

TEST_F(FileWriterUnderStress, TwoWritersAtOnceLeaveOneWholeFileAndNothingElse) {
    const pid_t first = Writer(m_a, 20);
    const pid_t second = Writer(m_b, 20);
    for (const pid_t child : {first, second}) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    const std::string now = test::ReadFile(m_path);
    EXPECT_TRUE(now == m_a || now == m_b) << now.size() << " bytes";
    EXPECT_EQ(Entries(m_scratch.Folder()), std::set<std::string>{"p.svg"});
}

class FileReader : public ::testing::Test {
  protected:
    test::ScratchFolder m_scratch;
};

TEST_F(FileReader, ReadsWholeFilesUpToTheLimitAndOnlyTheLengthBeyondIt) {
    const std::string path = m_scratch.File("t.txt", std::string(100, 'a'));
    for (const SpecialFiles special : {SpecialFiles::Refuse, SpecialFiles::Read}) {
        const FileRead atLimit = ReadFile(path, 100, special);
        EXPECT_FALSE(atLimit.failure);
        EXPECT_EQ(atLimit.length, 100);
        EXPECT_EQ(atLimit.bytes, std::string(100, 'a'));
        const FileRead beyond = ReadFile(path, 99, special);
        EXPECT_FALSE(beyond.failure);
        EXPECT_EQ(beyond.length, 100);
        EXPECT_TRUE(beyond.bytes.empty());
        const FileRead missing = ReadFile(m_scratch.Path("missing.txt"), 100, special);
        EXPECT_EQ(missing.failure, ReadFailure::CannotOpen);
        EXPECT_EQ(missing.error, ENOENT);
    }
    // Files of the proc kind say they are empty and are not.
    EXPECT_NE(ReadFile("/proc/self/status", 1 << 20).bytes.find("Pid:"), std::string::npos);
}

// Refused before anything is read: a FIFO without a writer would otherwise block the window.
TEST_F(FileReader, SpecialFilesAreRefusedWithoutBlockingOrReadAsStreams) {
    const std::string fifo = m_scratch.Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(m_scratch.Folder() / "folder");
    for (const std::string& path : {fifo, m_scratch.Path("folder"), std::string("/dev/null")}) {
        EXPECT_EQ(ReadFile(path, 65535).failure, ReadFailure::NotRegularFile) << path;
    }
    EXPECT_EQ(ReadFile(m_scratch.Path("folder"), 10, SpecialFiles::Read).error, EISDIR);

    std::thread feeder([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string bytes(200000, 'f');
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    });
    const FileRead streamed = ReadFile(fifo, 1 << 20, SpecialFiles::Read);
    feeder.join();
    EXPECT_EQ(streamed.bytes, std::string(200000, 'f'));
    const FileRead endless = ReadFile("/dev/zero", 70000, SpecialFiles::Read);
    EXPECT_EQ(endless.length, 70001);
    EXPECT_TRUE(endless.bytes.empty());
}

// An open descriptor is read from where it stands, as standard input is after a shell's redirection;
// a closed one is a failed read.
TEST_F(FileReader, AnOpenFileIsReadFromItsPosition) {
    const FileDescriptor file(::open(m_scratch.File("t.txt", "skip:rest").c_str(), O_RDONLY));
    ASSERT_EQ(::lseek(file.Get(), 5, SEEK_SET), 5);
    EXPECT_EQ(ReadOpenFile(file.Get(), 4).bytes, "rest");
    EXPECT_EQ(ReadOpenFile(-1, 4).failure, ReadFailure::CannotRead);
}

}  // namespace
}  // namespace korvane::text
