#include <cstdio>

#include "cli/commands.h"

namespace korvane::cli {

int MethodsCommand(const Arguments&) {
    std::fputs("korvane-cli methods: not built yet\n", stderr);
    return 2;
}

int RunCommand(const Arguments&) {
    std::fputs("korvane-cli run: not built yet\n", stderr);
    return 2;
}

}  // namespace korvane::cli
