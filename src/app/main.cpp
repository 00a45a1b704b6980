// mdlSubMain: the program's start shows the main window and returns to the event loop.

#include <QApplication>

#include "app/app_setup.h"
#include "app/process_setup.h"
#include "app/vantrel.h"
#include "methods/registry.h"

int main(int argc, char** argv) {
    korvane::SetUpProcess();
    QApplication app(argc, argv);
    korvane::SetUpApplication(app);
    korvane::Vantrel window(korvane::MethodRegistry());
    window.show();
    korvane::AfterFirstPaint(window);
    return QApplication::exec();
}
