/*
 * Starts an installed program for the "open" operation. ShellExecute gets candidate names from
 * StandInPrograms, looks them up in order and hands the first one found to the current launcher.
 * That launcher is shared by the whole process and uses QProcess unless SetProcessLauncher has put
 * another in its place.
 */
#include "platform/shell_open.h"

#include <QProcess>
#include <QStandardPaths>
#include <utility>

namespace korvane::platform {

namespace {

class QtProcessLauncher final : public ProcessLauncher {
  public:
    bool StartDetached(const QString& program, const QStringList& arguments,
                       const QString& workingFolder) override {
        return QProcess::startDetached(program, arguments, workingFolder);
    }
};

std::unique_ptr<ProcessLauncher>& Launcher() {
    static std::unique_ptr<ProcessLauncher> launcher = std::make_unique<QtProcessLauncher>();
    return launcher;
}

bool IsHelpViewer(const QString& program) {
    // The whole name must match, so a full path ending in hh.exe is not mapped to a viewer.
    return program.compare(QLatin1String("hh.exe"), Qt::CaseInsensitive) == 0 ||
           program.compare(QLatin1String("hh"), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::unique_ptr<ProcessLauncher> SetProcessLauncher(std::unique_ptr<ProcessLauncher> launcher) {
    // Keeps the shared pointer from becoming null, since ShellExecute calls through it without a
    // check.
    if (!launcher) launcher = std::make_unique<QtProcessLauncher>();
    return std::exchange(Launcher(), std::move(launcher));
}

QStringList StandInPrograms(const QString& program) {
    if (IsHelpViewer(program)) return {QStringLiteral("xchm"), QStringLiteral("kchmviewer")};
    return {program};
}

QString StandInPackage(const QString& program) {
    return IsHelpViewer(program) ? QStringLiteral("xchm") : QString();
}

ShellResult ShellExecute(const QString& operation, const QString& program, const QString& parameter,
                         const QString& workingFolder, int /*showCommand*/) {
    if (operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) return ShellResult::BadOperation;
    for (const QString& candidate : StandInPrograms(program)) {
        const QString path = QStandardPaths::findExecutable(candidate);
        if (path.isEmpty()) continue;
        // An empty parameter gives no argument at all rather than one empty argument.
        const QStringList arguments = parameter.isEmpty() ? QStringList() : QStringList{parameter};
        // The first candidate found decides the result: if its launch fails, the next one is not
        // tried.
        return Launcher()->StartDetached(path, arguments, workingFolder) ? ShellResult::Started
                                                                         : ShellResult::StartFailed;
    }
    return ShellResult::NoProgram;
}

}  // namespace korvane::platform
