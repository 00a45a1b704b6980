// korvane-cli: every method and the formula evaluator from the command line.

#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/command_line.h"
#include "cli/failure_report.h"

int main(int argc, char** argv) {
    korvane::cli::PrepareProcess();
    return korvane::cli::ReportingFailures([argc, argv] {
        return korvane::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    });
}
