// korvane-cli methods / run: the methods of the registry through a scripted context.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/plot_output.h"
#include "methods/registry.h"
#include "methods/scripted_context.h"
#ifdef KORVANE_CLI_GBK
#include "platform/ansi_codepage.h"
#endif

namespace korvane::cli {

namespace {

constexpr const char* kRunUsage =
    "usage: korvane-cli run METHOD [--input FILE] [--answer TEXT | --cancel]... [--json] [--plot OUT.png] "
    "[--lf]\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "korvane-cli run: %s\n%s", message.c_str(), kRunUsage);
    return 2;
}

// The length of the valid UTF-8 prefix of the text (strict: no overlong forms, no surrogates).
std::size_t ValidUtf8Prefix(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        unsigned lowest = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, lowest = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, lowest = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, lowest = 0x10000, code = c & 0x07;
        } else {
            return i;
        }
        if (i + length > s.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return i;
            code = (code << 6) | (cc & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        i += length;
    }
    return i;
}

// The table text: UTF-8 as it stands (a leading byte-order mark dropped), else GBK decoded by the
// platform layer; a build without it reads UTF-8 only.
std::optional<std::string> DecodeTableText(std::string bytes, const std::string& source, std::string& error) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    const std::size_t valid = ValidUtf8Prefix(bytes);
    if (valid == bytes.size()) return bytes;
#ifdef KORVANE_CLI_GBK
    if (auto decoded = platform::DecodeGbk(bytes)) return decoded;
    error = source + " is neither UTF-8 nor GBK text (first byte that is not UTF-8 at offset " +
            std::to_string(valid) + ")";
#else
    error = source + " is not UTF-8 text (this build reads no GBK; first bad byte at offset " +
            std::to_string(valid) + ")";
#endif
    return std::nullopt;
}

// A JSON string: UTF-8 passes through, control characters are escaped, a byte that is not part of
// valid UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const std::size_t valid = ValidUtf8Prefix(s.substr(i, 4));
            const std::size_t length = (c & 0xE0) == 0xC0   ? 2
                                       : (c & 0xF0) == 0xE0 ? 3
                                       : (c & 0xF8) == 0xF0 ? 4
                                                            : 0;
            if (length != 0 && valid >= length) {
                out.append(s.substr(i, length));
                i += length - 1;
            } else {
                out += "\\ufffd";
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

// A finite number in its shortest exact form; JSON has no infinities, so those are strings.
std::string JsonNumber(double v) {
    if (std::isnan(v)) return "\"NaN\"";
    if (std::isinf(v)) return v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string WithLineEnds(std::string text, bool lf) {
    if (!lf) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string PlotJson(const std::optional<PlotRequest>& plot) {
    if (!plot) return "null";
    std::string out = "{\"Mode\":" + std::to_string(plot->Mode);
    out += ",\"Formula\":" + JsonString(plot->Formula);
    out += ",\"XStart\":" + JsonNumber(plot->XStart);
    out += ",\"XEnd\":" + JsonNumber(plot->XEnd);
    out += ",\"Nodes\":{\"lower\":" + std::to_string(plot->Nodes.Lower()) + ",\"values\":[";
    bool first = true;
    for (double v : plot->Nodes.Values()) {
        if (!first) out += ',';
        out += JsonNumber(v);
        first = false;
    }
    out += "]},\"Pieces\":{\"lower\":" + std::to_string(plot->Pieces.Lower()) + ",\"values\":[";
    first = true;
    for (const std::string& piece : plot->Pieces.Values()) {
        if (!first) out += ',';
        out += JsonString(piece);
        first = false;
    }
    out += "]}}";
    return out;
}

std::string BoxesJson(const std::vector<BoxRecord>& boxes) {
    std::string out = "[";
    bool first = true;
    for (const BoxRecord& box : boxes) {
        if (!first) out += ',';
        first = false;
        out += "{\"kind\":" + JsonString(BoxKindName(box.kind));
        out += ",\"prompt\":" + JsonString(box.prompt);
        out += ",\"title\":" + JsonString(box.title);
        out += ",\"default\":" + JsonString(box.defaultAnswer);
        out += ",\"answer\":" + (box.cancelled ? std::string("null") : JsonString(box.answer));
        out += '}';
    }
    out += ']';
    return out;
}

struct RunOptions {
    std::string method;
    std::optional<std::string> inputFile;
    std::vector<ScriptedAnswer> answers;
    bool json = false;
    bool lf = false;
    std::optional<std::string> plotFile;
};

// Options may stand before or after METHOD; "--" ends them.
std::optional<RunOptions> ParseRunOptions(const Arguments& args, std::string& error) {
    RunOptions options;
    bool optionsEnded = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--input") {
            if (options.inputFile) {
                error = "--input given twice";
                return std::nullopt;
            }
            auto v = value("--input");
            if (!v) return std::nullopt;
            options.inputFile = *v;
        } else if (a == "--answer") {
            auto v = value("--answer");
            if (!v) return std::nullopt;
            options.answers.push_back(ScriptedAnswer::Typed(*v));
        } else if (a == "--cancel") {
            options.answers.push_back(ScriptedAnswer::Cancel());
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--lf") {
            options.lf = true;
        } else if (a == "--plot") {
            auto v = value("--plot");
            if (!v) return std::nullopt;
            options.plotFile = *v;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (positional.empty()) {
        error = "no METHOD given (korvane-cli methods lists them)";
        return std::nullopt;
    }
    if (positional.size() > 1) {
        error = "unexpected argument '" + positional[1] + "'";
        return std::nullopt;
    }
    options.method = positional[0];
    return options;
}

std::optional<std::string> ReadAll(const std::optional<std::string>& file, std::string& error) {
    if (!file) {
        std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        return bytes;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        error = "cannot read '" + *file + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        error = "cannot read '" + *file + "'";
        return std::nullopt;
    }
    return bytes.str();
}

}  // namespace

int MethodsCommand(const Arguments& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "korvane-cli methods: unexpected argument '%s'\nusage: korvane-cli methods\n",
                     args[0].c_str());
        return 2;
    }
    for (const MethodEntry& entry : MethodRegistry()) {
        std::cout << entry.cliName << '\t' << entry.itemName << '\t' << entry.caption << '\n';
    }
    return 0;
}

int RunCommand(const Arguments& args) {
    std::string error;
    const std::optional<RunOptions> options = ParseRunOptions(args, error);
    if (!options) return UsageError(error);
    const MethodEntry* method = FindMethod(options->method);
    if (!method)
        return UsageError("unknown method '" + options->method + "' (korvane-cli methods lists them)");

    std::optional<std::string> bytes = ReadAll(options->inputFile, error);
    if (!bytes) return UsageError(error);
    std::optional<std::string> input = DecodeTableText(
        std::move(*bytes), options->inputFile ? "'" + *options->inputFile + "'" : "the input", error);
    if (!input) return UsageError(error);

    ScriptedContext run(std::move(*input), options->answers);
    std::optional<PlotOutput> rendered;
    if (options->plotFile) {
        run.SetPlotWindowHook(
            [&](PlotRequest& request) { rendered = RenderPlot(request, *options->plotFile); });
    }

    // OK boxes go to stderr, so a refusal explains itself.
    method->run(run);
    for (const BoxRecord& box : run.Transcript()) {
        if (box.kind == BoxKind::Message) std::cerr << box.title << ": " << box.prompt << '\n';
        if (box.unclear) {
            std::cerr << "korvane-cli run: an answer to \"" << box.prompt
                      << "\" was neither yes nor no; taken as no\n";
        }
    }
    if (run.AnswersLeft() > 0) {
        std::cerr << "korvane-cli run: " << run.AnswersLeft() << " answer(s) left unused\n";
    }

    const std::string text = WithLineEnds(run.ResultText(), options->lf);
    if (options->json) {
        std::string out = "{\"text\":" + JsonString(text);
        out += ",\"boxes\":" + BoxesJson(run.Transcript());
        out += ",\"plot\":" + PlotJson(run.FiledPlot());
        if (options->plotFile) {
            out += ",\"drawing\":";
            out += rendered && !rendered->drawingJson.empty() ? rendered->drawingJson : "null";
        }
        out += "}\n";
        std::cout << out;
    } else {
        std::cout << text;
    }
    std::cout.flush();

    if (options->plotFile) {
        if (!rendered) {
            std::cerr << "korvane-cli run: no plot was requested; " << *options->plotFile << " not written\n";
        } else if (!rendered->written) {
            std::cerr << "korvane-cli run: " << *options->plotFile << " not written: " << rendered->error
                      << '\n';
            return 2;
        }
    }
    return run.Refused() ? 1 : 0;
}

}  // namespace korvane::cli
