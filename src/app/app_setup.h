#pragma once
// Application-wide setup shared by the program and its GUI tests.

class QApplication;

namespace korvane {

// Names the application, sets its icon and loads Qt's own Simplified-Chinese texts (dialog buttons,
// font and colour dialogs) when they are installed.
void SetUpApplication(QApplication& app);

}  // namespace korvane
