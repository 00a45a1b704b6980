#pragma once
// The subcommands of korvane-cli. Each takes the arguments after its own name and returns the exit
// status: 0 done, 1 the method refused its table, 2 bad usage or a failed read or write.

#include <string>
#include <vector>

namespace korvane::cli {

using Arguments = std::vector<std::string>;

int EvalCommand(const Arguments& args);     // eval [--x X] [--] FORMULA
int SampleCommand(const Arguments& args);   // sample [--] FORMULA FROM TO COUNT
int MethodsCommand(const Arguments& args);  // methods
// run METHOD [--input FILE] [--answer TEXT | --cancel]... [--json] [--plot OUT.png|OUT.svg] [--lf]
int RunCommand(const Arguments& args);

}  // namespace korvane::cli
