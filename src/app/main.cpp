// mdlSubMain: the program's start shows the main window and returns to the event loop.

#include <QApplication>
#include <cstdio>
#include <exception>
#include <new>

#include "app/app_setup.h"
#include "app/font_configuration.h"
#include "app/process_setup.h"
#include "app/vantrel.h"
#include "methods/registry.h"

namespace {

int RunProgram(int argc, char** argv) {
    korvane::SetUpProcess();
    korvane::StartReadingFontConfiguration();
    QApplication app(argc, argv);
    korvane::SetUpApplication(app);
    korvane::Vantrel window(korvane::MethodRegistry());
    window.show();
    korvane::AfterFirstPaint(window);
    return QApplication::exec();
}

}  // namespace

// Commands and method runs report their own failures; what still escapes (a shortage while the window
// is built, say) ends the program with a line on standard error and exit status 2, never an abort.
int main(int argc, char** argv) {
    try {
        return RunProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("korvane: out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "korvane: %s\n", failure.what());
    } catch (...) {
        std::fputs("korvane: unexpected failure\n", stderr);
    }
    return 2;
}
