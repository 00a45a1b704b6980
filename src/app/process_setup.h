#pragma once
// Process-wide settings the program makes before it shows its window.

namespace korvane {

// Ignores SIGXFSZ, whose default action ends the process when a write passes the file-size limit
// (ulimit -f). The write then fails with EFBIG, and Save reports the failure like any other while
// the window and its texts stay. Large buffers go back to the system when freed.
void SetUpProcess();

}  // namespace korvane
