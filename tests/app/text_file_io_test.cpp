// Reading and replacing files: special files are refused without blocking, and a save that fails
// halfway leaves the previous file exactly as it was.

#include "app/text_file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/file_test_support.h"

namespace korvane {
namespace {

using test::Entries;
using test::ReadBytes;
using test::WriteBytes;

class TextFileIo : public ::testing::Test {
  protected:
    QString PathOf(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

TEST_F(TextFileIo, WritesNewFilesAndReplacesOldOnesByteForByte) {
    const QString path = PathOf("结果.txt");
    const std::string first("1 2\r\n\xB4\xCB\r\n", 9);
    ASSERT_TRUE(WriteFileAtomically(path, first));
    EXPECT_EQ(ReadBytes(path), first);
    ASSERT_TRUE(WriteFileAtomically(path, "x"));
    EXPECT_EQ(ReadBytes(path), "x");
    ASSERT_TRUE(WriteFileAtomically(path, ""));
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QStringLiteral("结果.txt")});
}

TEST_F(TextFileIo, ReadsWholeFilesUpToTheLimitAndOnlyTheLengthBeyondIt) {
    const QString path = PathOf("t.txt");
    WriteBytes(path, std::string(100, 'a'));
    const ReadFileResult atLimit = ReadFileBytes(path, 100);
    EXPECT_FALSE(atLimit.failure);
    EXPECT_EQ(atLimit.length, 100);
    EXPECT_EQ(atLimit.bytes, std::string(100, 'a'));

    const ReadFileResult beyond = ReadFileBytes(path, 99);
    EXPECT_FALSE(beyond.failure);
    EXPECT_EQ(beyond.length, 100);
    EXPECT_TRUE(beyond.bytes.empty());

    EXPECT_EQ(ReadFileBytes(PathOf("missing.txt"), 100).failure, ReadFailure::CannotOpen);
}

TEST_F(TextFileIo, SpecialFilesAreRefusedWithoutBlocking) {
    const QString fifo = PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString folder = PathOf("folder");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));

    for (const QString& path : {fifo, folder, QStringLiteral("/dev/null")}) {
        EXPECT_EQ(ReadFileBytes(path, 65535).failure, ReadFailure::NotRegularFile) << path.toStdString();
        EXPECT_FALSE(WriteFileAtomically(path, "data")) << path.toStdString();
    }
    struct stat info {};
    ASSERT_EQ(::stat(fifo.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Entries(m_dir.path()), (QStringList{QStringLiteral("folder"), QStringLiteral("pipe")}));
}

TEST_F(TextFileIo, AFullFileSystemLeavesTheOldFileAndNoTemporaryFile) {
    test::SmallFileSystem disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    const QString path = disk.Path() + QStringLiteral("/old.txt");
    const std::string old(1000, 'o');
    WriteBytes(path, old);
    WriteBytes(disk.Path() + QStringLiteral("/filler"), std::string(40 * 1024, 'f'));

    // More than is free, in one write call that the kernel carries out only in part.
    EXPECT_FALSE(WriteFileAtomically(path, std::string(30000, 'n')));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(disk.Path()), (QStringList{QStringLiteral("filler"), QStringLiteral("old.txt")}));

    EXPECT_FALSE(WriteFileAtomically(path, std::string(200 * 1024, 'n')));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(disk.Path()), (QStringList{QStringLiteral("filler"), QStringLiteral("old.txt")}));
}

// A file-size limit makes the write stop short partway: the case in which QSaveFile alone would
// commit a truncated file.
TEST_F(TextFileIo, AShortWriteUnderAFileSizeLimitLeavesTheOldFile) {
    const QString path = PathOf("old.txt");
    const std::string old(20000, 'o');
    WriteBytes(path, old);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(WriteFileAtomically(path, std::string(20000, 'n')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QStringLiteral("old.txt")});
}

// Awkward targets: a file marked read-only keeps its bytes and its mode (also for the superuser,
// whom the system would let replace it), a missing folder fails, a symbolic link is written through
// and stays a link, and blanks and Chinese characters in the path are no trouble.
TEST_F(TextFileIo, ReadOnlyFilesMissingFoldersLinksAndUnusualNames) {
    const QString readOnly = PathOf("只读.txt");
    WriteBytes(readOnly, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    EXPECT_FALSE(WriteFileAtomically(readOnly, "new"));
    EXPECT_EQ(ReadBytes(readOnly), "old");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(readOnly).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);

    EXPECT_FALSE(WriteFileAtomically(PathOf("no such folder/r.txt"), "new"));

    const QString target = PathOf("target.txt");
    const QString link = PathOf("link.txt");
    WriteBytes(target, "old");
    ASSERT_EQ(::symlink("target.txt", QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("我的 结果")));
    const QString spaced = PathOf("我的 结果/插值 结果 1.txt");
    ASSERT_TRUE(WriteFileAtomically(spaced, "1 2"));
    EXPECT_EQ(ReadFileBytes(spaced, 100).bytes, "1 2");
    EXPECT_EQ(Entries(m_dir.path()), (QStringList{QStringLiteral("link.txt"), QStringLiteral("target.txt"),
                                                  QStringLiteral("只读.txt"), QStringLiteral("我的 结果")}));
}

}  // namespace
}  // namespace korvane
