#pragma once
// Small helpers for tests that work on real files: a scratch folder, a tiny file system that fills
// up, and byte-exact reads.

#include <sys/mount.h>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <fstream>
#include <ostream>
#include <string>

#include "support/files.h"

// Lets GoogleTest print texts readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace korvane::test {

inline void WriteBytes(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const QString& path) {
    return ReadFile(path.toStdString());
}

// The names in a folder, so that a test can see that no temporary file was left behind.
inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A tmpfs of a few kilobytes mounted on a scratch folder for as long as the object lives.
class SmallFileSystem {
  public:
    explicit SmallFileSystem(const char* size) {
        if (!m_folder.isValid()) return;
        const std::string options = std::string("size=") + size;
        m_mounted =
            ::mount("tmpfs", m_folder.path().toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted) ::umount2(m_folder.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Path() const { return m_folder.path(); }

  private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

}  // namespace korvane::test
