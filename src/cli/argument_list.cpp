/*
 * Replaces arguments CLI11 could misread with their index behind a control character, and finds
 * the stored text again from that index.
 */
#include "cli/argument_list.h"

#include <set>

namespace korvane::cli {

namespace {

constexpr char kStandIn = '\x1f';

// The names of the options and commands of app and its subcommands: kept as they are for CLI11.
std::set<std::string> Names(const CLI::App& app) {
    std::set<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& s : option->get_snames()) {
            names.insert("-" + s);
        }
        for (const std::string& l : option->get_lnames()) {
            names.insert("--" + l);
        }
    }
    // The empty filter yields every subcommand; called without an argument, CLI11 would return
    // only those already parsed.
    for (const CLI::App* sub : app.get_subcommands({})) {
        names.insert(sub->get_name());
        names.merge(Names(*sub));
    }
    return names;
}

}  // namespace

std::vector<std::string> ArgumentList::ForParser(const CLI::App& app) const {
    const std::set<std::string> names = Names(app);
    std::vector<std::string> out;
    for (std::size_t i = m_args.size(); i-- > 0;) {
        const std::string& a = m_args[i];
        const bool kept = a == "--" || names.contains(a);
        // A lone "-" counts as ordinary; "--input=t" at index 2 is no whole name, so it leaves as
        // "--\x1f2".
        const bool option = a.size() > 1 && a[0] == '-';
        out.push_back(kept ? a : (option ? "--" : "") + std::string(1, kStandIn) + std::to_string(i));
    }
    return out;
}

// The result may refer to given itself, so given must outlive its use.
const std::string& ArgumentList::Original(const std::string& given) const {
    const std::size_t start = given.starts_with("--") ? 2 : 0;
    if (given.size() <= start || given[start] != kStandIn) return given;
    return m_args[std::stoul(given.substr(start + 1))];
}

}  // namespace korvane::cli
