// Any input text and any answers through every method. Each run ends, with a result or a refusal,
// and leaves a result text the result area can hold: valid UTF-8 (for valid UTF-8 input and answers)
// with CR LF line ends, empty after a refusal (but for the least-squares fit refused for too few
// distinct x once the degree was asked, which keeps the echoed table). Every plot request the run files goes
// through the plot model and ends in a complete drawing or in a drawing that says why it stopped.
//
// Input: one byte that picks the method, the table text, then after each NUL one answer (at most
// six); the answer "\x18" is Cancel.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "methods/method_texts.h"
#include "methods/registry.h"
#include "methods/scripted_context.h"
#include "plot/plot_model.h"
#include "text/utf8.h"

namespace {

using korvane::fuzz::HasCrLfLineEnds;
using korvane::fuzz::Require;

void CheckDrawing(korvane::PlotRequest& request) {
    Require(request.Mode == korvane::PlotMode::Formula || request.Mode == korvane::PlotMode::Pieces ||
                request.Mode == korvane::PlotMode::ParabolicPieces,
            "a filed plot request has no plot mode");
    const std::optional<korvane::Drawing> drawing = korvane::DrawPlotRequest(request);
    Require(drawing.has_value(), "a filed plot request was not drawn");
    Require(drawing->message == korvane::PlotStopMessage(drawing->stop),
            "the drawing's message is not its stop's");
    if (drawing->Complete()) {
        Require(drawing->message.empty(), "a complete drawing carries a message");
        Require(drawing->scale.has_value(), "a complete drawing has no scale");
        Require(request.Mode == korvane::PlotMode::None, "a complete drawing left the request's mode set");
    } else {
        Require(!drawing->message.empty(), "a drawing stopped without saying why");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small tables only: the methods are meant to run in quadratic time on long ones.
    if (size < 2 || size > 4096) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto methods = korvane::MethodRegistry();
    const auto& method = methods[static_cast<std::uint8_t>(bytes[0]) % methods.size()];

    const std::string_view rest = bytes.substr(1);
    const std::size_t split = rest.find('\0');
    const std::string_view table = rest.substr(0, split);
    bool validInput = korvane::text::IsValidUtf8(table);
    std::vector<korvane::ScriptedAnswer> answers;
    if (split != std::string_view::npos) {
        std::string_view tail = rest.substr(split + 1);
        while (answers.size() < 6) {
            const std::size_t next = tail.find('\0');
            const std::string_view answer = tail.substr(0, next);
            validInput = validInput && korvane::text::IsValidUtf8(answer);
            answers.push_back(answer == "\x18" ? korvane::ScriptedAnswer::Cancel()
                                               : korvane::ScriptedAnswer::Typed(std::string(answer)));
            if (next == std::string_view::npos) break;
            tail = tail.substr(next + 1);
        }
    }

    korvane::ScriptedContext run{std::string(table), std::move(answers)};
    run.SetPlotWindowHook(CheckDrawing);
    method.run(run);

    const std::string& text = run.ResultText();
    Require(!validInput || korvane::text::IsValidUtf8(text), "the result text is not valid UTF-8");
    Require(HasCrLfLineEnds(text), "the result text has a line end other than CR LF");
    const auto& boxes = run.Transcript();
    const bool refusedAfterTheEcho =
        !boxes.empty() && boxes.back().prompt == korvane::texts::kTooFewDistinctPoints;
    Require(!run.Refused() || text.empty() || refusedAfterTheEcho, "a refused table left a result text");
    return 0;
}
