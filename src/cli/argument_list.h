#pragma once
// The arguments of korvane-cli as CLI11 is to read them. An option is taken only by its whole name
// (never as --name=value, -nVALUE or bundled short options), every other argument that starts with '-'
// and is longer than that is an unknown option, and "++" is an ordinary argument. CLI11 reads such
// arguments its own ways, so it is given each argument that is neither a name of the command line nor
// "--" as a stand-in that it classifies by these rules: "--\x1f<i>" (an unknown option) or "\x1f<i>"
// (an ordinary argument), which Original maps back to argument i.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace korvane::cli {

class ArgumentList {
  public:
    explicit ArgumentList(std::vector<std::string> args) : m_args(std::move(args)) {}

    // The arguments for app.parse (last first), every one that names no option or command of app
    // replaced by its stand-in.
    std::vector<std::string> ForParser(const CLI::App& app) const;

    // The argument a text CLI11 hands back stands for: the text itself unless it is a stand-in.
    const std::string& Original(const std::string& given) const;

    const std::string& operator[](std::size_t i) const { return m_args[i]; }
    std::size_t size() const { return m_args.size(); }

  private:
    std::vector<std::string> m_args;
};

}  // namespace korvane::cli
