#pragma once
// Running a method through a scripted context, and the texts the tests assemble expectations from.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluator.h"
#include "methods/expected_texts.h"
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

namespace korvane::test {

using RunFunction = void (*)(RunContext&);
using Answers = std::vector<ScriptedAnswer>;

inline ScriptedAnswer A(std::string text) {
    return ScriptedAnswer::Typed(std::move(text));
}
inline ScriptedAnswer Cancel() {
    return ScriptedAnswer::Cancel();
}

// Whether a run may leave scripted answers unused; by default that is a failure, since an answer the
// run never asked for means a box the test expected did not come.
enum class Unused { Fail, Allowed };

inline ScriptedContext RunMethod(RunFunction run, std::string input, std::vector<ScriptedAnswer> answers,
                                 Unused unused = Unused::Fail) {
    ScriptedContext context(std::move(input), std::move(answers));
    run(context);
    if (unused == Unused::Fail) {
        EXPECT_EQ(context.AnswersLeft(), 0u) << "answers the run never asked for";
    }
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
    return echo + std::string(expected::kEchoClosing) + "\r\n";
}

inline std::string StandardPrompt(std::string_view firstLine = expected::kPromptFirstLine) {
    return std::string(firstLine) + "\r\n" + std::string(expected::kPromptSecondLine) + "\r\n" +
           std::string(expected::kPromptThirdLine);
}

// The value of a result formula at x, read back by the evaluator as the plot window reads it.
inline Evaluation ValueOf(std::string formula, double x) {
    NormaliseFormula(formula);
    return EvaluateFormula(formula, x);
}

}  // namespace korvane::test
