#include <cstdio>

#include "cli/commands.h"

namespace korvane::cli {

int EvalCommand(const Arguments&) {
    std::fputs("korvane-cli eval: not built yet\n", stderr);
    return 2;
}

int SampleCommand(const Arguments&) {
    std::fputs("korvane-cli sample: not built yet\n", stderr);
    return 2;
}

}  // namespace korvane::cli
