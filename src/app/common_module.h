#pragma once
// CommonModule: the help file, the web pages and the exit tune.

#include <QString>

class QWidget;

namespace korvane {

// Starts the help viewer on the help file in the program's Help folder.
void ShowHelpFile(QWidget* owner, const QString& fileName);

// The address OpenWebPage hands to the hidden browser form: `address` itself, or the maker's first
// page when it holds only blanks.
QString TargetUrlFor(const QString& address);

// Opens a web page in a new browser window (the maker's first page when the address is blank).
void OpenWebPage(const QString& address);

// Plays a MIDI file under a media-control alias; returns whether open and play succeeded.
bool PlayTune(const QString& file, const QString& alias);

// Stops and closes the tune under the alias.
void StopTune(const QString& alias);

}  // namespace korvane
