// Placeholders until the help, About and exit-screen work lands.

#include "app/about_exit.h"
#include "app/common_module.h"

namespace korvane {

QString& TargetUrl() {
    static QString url;
    return url;
}
void ShowHelpFile(QWidget*, const QString&) {}
void OpenWebPage(const QString&) {}
bool PlayTune(const QString&, const QString&) { return false; }
void StopTune(const QString&) {}
void ShowAboutDialog(QWidget*) {}
void CloseAboutDialog() {}
void ShowExitScreen() {}

}  // namespace korvane
