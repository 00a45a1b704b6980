/*
 * Makes the QApplication on the first call, with static arguments because Qt keeps references to
 * them.
 */
#include "support/qt_application.h"

namespace korvane::test {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "korvane-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace korvane::test
