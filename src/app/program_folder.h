#pragma once
// Where the program's own files are: Help/ and music/ beside the executable in a build tree,
// share/korvane/ beside bin/ in an installed tree (under any prefix).

#include <QString>

namespace korvane {

// The folder NAME of the program's files for a program in PROGRAMFOLDER: the one beside the program
// when it exists, else the installed one when that exists, else the one beside the program.
QString ProgramFolderFrom(const QString& programFolder, const QString& name);

// The folder NAME ("Help", "music") of the running program's files, without a trailing slash.
QString ProgramFolder(const QString& name);

}  // namespace korvane
