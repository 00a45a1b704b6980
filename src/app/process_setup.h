#pragma once
// Process-wide settings the program makes before it shows its window.

namespace korvane {

// Ignores SIGXFSZ, whose default action ends the process when a write passes the file-size limit
// (ulimit -f): the write then fails with EFBIG, and Save reports the failure like any other while
// the window and its texts stay. Points Qt's settings at a folder that cannot hold files, so that
// the program keeps nothing between runs: Qt's file dialogs would otherwise save their history,
// last folder and view in the user's configuration and read them back at the next start. Large
// buffers go back to the system when freed.
void SetUpProcess();

}  // namespace korvane
