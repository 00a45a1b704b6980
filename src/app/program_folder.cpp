/*
 * Finds a named data folder by testing up to two candidate paths on disk at each call, with
 * nothing cached.
 */
#include "app/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "build_config.h"

namespace korvane {

QString ProgramFolderFrom(const QString& programFolder, const QString& name) {
    QString beside = programFolder + QLatin1Char('/') + name;
    if (QFileInfo(beside).isDir()) return beside;
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/" KORVANE_DATA_FROM_BIN "/") + name);
    // When neither folder exists the path beside the program is returned, so the result may name a
    // missing folder.
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString ProgramFolder(const QString& name) {
    return ProgramFolderFrom(QCoreApplication::applicationDirPath(), name);
}

}  // namespace korvane
