#pragma once
// fontconfig's configuration and font cache, read on a thread of their own while the application
// object connects to the display, so that the first font the window asks for finds them read.

namespace korvane {

// Starts the reading; before the application object, once.
void StartReadingFontConfiguration();

// Waits until the reading is done (at once when it was never started): Qt's font database, which
// reads fontconfig at its first use, then builds no configuration of its own beside it.
void FinishReadingFontConfiguration();

}  // namespace korvane
