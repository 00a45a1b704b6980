#include "app/process_setup.h"

#include <csignal>

#include "text/large_buffers.h"

namespace korvane {

void SetUpProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    ReturnLargeBuffersToTheSystem();
}

}  // namespace korvane
