/*
 * Sets one signal disposition, which holds for every thread of the process.
 */
#include "app/process_setup.h"

#include <csignal>

namespace korvane {

void SetUpProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace korvane
