/*
 * Runs fontconfig's FcInit on one shared thread, which one function starts and the other joins.
 */
#include "app/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include "platform/joined_thread.h"

namespace korvane {

namespace {

platform::JoinedThread& TheThread() {
    // Constructed on the first call, whichever function makes it, and kept until the program
    // exits.
    static platform::JoinedThread thread;
    return thread;
}

}  // namespace

void StartReadingFontConfiguration() {
    TheThread().Start([] { FcInit(); });
}

void FinishReadingFontConfiguration() {
    TheThread().Join();
}

}  // namespace korvane
