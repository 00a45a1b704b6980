// Any input text and any answers through every method: each run ends (with a result or a refusal)
// and leaves a result text that is valid to hand to the text area.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "methods/registry.h"
#include "methods/scripted_context.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small tables only: the methods are meant to run in quadratic time on long ones.
    if (size < 2 || size > 4096) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto methods = korvane::MethodRegistry();
    const auto& method = methods[static_cast<std::uint8_t>(bytes[0]) % methods.size()];

    // The text after the first NUL is split at further NULs into the answers.
    const std::string_view rest = bytes.substr(1);
    const std::size_t split = rest.find('\0');
    std::vector<korvane::ScriptedAnswer> answers;
    if (split != std::string_view::npos) {
        std::string_view tail = rest.substr(split + 1);
        while (!tail.empty() && answers.size() < 4) {
            const std::size_t next = tail.find('\0');
            answers.push_back(korvane::ScriptedAnswer::Typed(std::string(tail.substr(0, next))));
            tail = next == std::string_view::npos ? std::string_view() : tail.substr(next + 1);
        }
    }
    korvane::ScriptedContext run(std::string(rest.substr(0, split)), std::move(answers));
    method.run(run);
    return 0;
}
