#pragma once
// Running a method through a scripted context, and the texts the tests assemble expectations from.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluator.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/scripted_context.h"

namespace korvane {

// Readable transcripts in failure messages.
inline void PrintTo(const BoxRecord& box, std::ostream* os) {
    *os << "{" << BoxKindName(box.kind) << ", \"" << box.prompt << "\", \"" << box.title << "\", default \""
        << box.defaultAnswer << "\", answer \"" << box.answer << "\"" << (box.cancelled ? ", cancelled" : "")
        << (box.unclear ? ", unclear" : "") << "}";
}

}  // namespace korvane

namespace korvane::testing {

using RunFunction = void (*)(RunContext&);

inline ScriptedAnswer A(std::string text) {
    return ScriptedAnswer::Typed(std::move(text));
}
inline ScriptedAnswer Cancel() {
    return ScriptedAnswer::Cancel();
}

inline ScriptedContext RunMethod(RunFunction run, std::string input, std::vector<ScriptedAnswer> answers) {
    ScriptedContext context(std::move(input), std::move(answers));
    run(context);
    return context;
}

// A cell of 24 characters holding the text right-aligned.
inline std::string Cell(std::string_view text, std::size_t width = 24) {
    return std::string(width - text.size(), ' ') + std::string(text);
}

// The echo of the table reader for rows given as their number texts.
inline std::string Echo(const std::vector<std::vector<std::string>>& rows) {
    std::string echo;
    for (const auto& row : rows) {
        for (const auto& number : row)
            echo += Cell(number);
        echo += "\r\n";
    }
    return echo + std::string(texts::kEchoClosing) + "\r\n";
}

inline std::string StandardPrompt(std::string_view firstLine = texts::kPromptFirstLine) {
    return std::string(firstLine) + "\r\n" + std::string(texts::kPromptSecondLine) + "\r\n" +
           std::string(texts::kPromptThirdLine);
}

// The value of a result formula at x, read back by the evaluator as the plot window reads it.
inline Evaluation ValueOf(std::string formula, double x) {
    NormaliseFormula(formula);
    return EvaluateFormula(formula, x);
}

}  // namespace korvane::testing
