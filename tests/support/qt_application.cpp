/*
 * Creates the shared application on demand and polls conditions while processing events in slices
 * of about 10 ms.
 */
#include "support/qt_application.h"

#include <QElapsedTimer>

namespace korvane::test {

QApplication& Application() {
    // QApplication refers to argc and argv for its whole life, so both are static.
    static int argc = 1;
    static char name[] = "korvane-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool SpinUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked again because the last slice may have fulfilled it.
    return done();
}

}  // namespace korvane::test
