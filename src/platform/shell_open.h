#pragma once
// The shell's "open" operation: starts a program with a parameter and a working folder. The Windows
// help viewer "hh.exe" is carried out by an installed CHM viewer (xchm first).

#include <QString>
#include <QStringList>
#include <memory>

namespace korvane::platform {

// Starts a program detached from this one, without a shell.
class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    virtual bool StartDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder) = 0;
};

// Replaces the launcher (tests record the launches); returns the previous one. Null restores the
// real launcher (QProcess::startDetached).
std::unique_ptr<ProcessLauncher> SetProcessLauncher(std::unique_ptr<ProcessLauncher> launcher);

enum class ShellResult {
    Started,
    NoProgram,     // neither the program nor a stand-in for it is installed
    StartFailed,   // the launcher refused (e.g. a missing working folder)
    BadOperation,  // only "open" is known
};

inline constexpr int kShowNormal = 1;

// The programs that stand in for a Windows program name (for "hh.exe": CHM viewers), in order of
// preference; the name itself otherwise.
QStringList StandInPrograms(const QString& program);

// The Debian package that provides a stand-in for the program ("xchm" for "hh.exe").
QString StandInPackage(const QString& program);

// Carries out the shell operation: the parameter is handed to the program as one argument, the
// working folder is set. The owner window and the window state have no counterpart here.
ShellResult ShellExecute(const QString& operation, const QString& program, const QString& parameter,
                         const QString& workingFolder, int showCommand = kShowNormal);

}  // namespace korvane::platform
