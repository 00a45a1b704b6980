#pragma once
// A process launcher that records what it would start, and a PATH holding only chosen programs.

#include <QFile>
#include <QTemporaryDir>

#include "platform/shell_open.h"

namespace korvane::test {

struct Launch {
    QString program;
    QStringList arguments;
    QString workingFolder;
};

class RecordingLauncher final : public platform::ProcessLauncher {
  public:
    RecordingLauncher(std::vector<Launch>* launches, bool succeeds = true)
        : m_launches(launches), m_succeeds(succeeds) {}
    bool StartDetached(const QString& program, const QStringList& arguments,
                       const QString& workingFolder) override {
        m_launches->push_back({program, arguments, workingFolder});
        return m_succeeds;
    }

  private:
    std::vector<Launch>* m_launches;
    bool m_succeeds;
};

// Sets PATH to a fresh folder holding empty executables of the given names; restores PATH on exit.
class FakePath {
  public:
    explicit FakePath(const QStringList& programs) : m_saved(qgetenv("PATH")) {
        for (const QString& name : programs) {
            QFile file(m_dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~FakePath() { qputenv("PATH", m_saved); }
    QString Program(const QString& name) const { return m_dir.filePath(name); }

  private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

}  // namespace korvane::test
