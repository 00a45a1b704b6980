/*
 * Plays the user's side of a run from a prepared list of answers. Input boxes and two-button
 * questions draw from that list through one shared cursor, so the answers must stand in the order
 * the run asks for them. Each box is appended to the transcript once its outcome is settled, while
 * result text and plot state gather in members for the caller to read afterwards.
 */
#include "methods/scripted_context.h"

#include <cctype>

#include "text/text_passes.h"

namespace korvane {

namespace {

bool SaysYes(const std::string& text) {
    std::string lower;
    // The unsigned type matters: std::tolower is undefined for negative values other than EOF,
    // which a plain char may hold for non-ASCII bytes.
    for (unsigned char c : text) {
        lower += static_cast<char>(std::tolower(c));
    }
    return lower == "yes" || lower == "y";
}

bool SaysNo(const std::string& text) {
    std::string lower;
    for (unsigned char c : text) {
        lower += static_cast<char>(std::tolower(c));
    }
    return lower == "no" || lower == "n";
}

}  // namespace

std::string_view BoxKindName(BoxKind kind) {
    switch (kind) {
        case BoxKind::Input:
            return "input";
        case BoxKind::Message:
            return "message";
        case BoxKind::Question:
            return "question";
    }
    return "message";
}

ScriptedContext::ScriptedContext(std::string input, std::vector<ScriptedAnswer> answers)
    : m_input(std::move(input)), m_answers(std::move(answers)) {}

ScriptedContext::ScriptedContext(std::string input, std::initializer_list<std::string_view> typedAnswers)
    : m_input(std::move(input)) {
    for (std::string_view a : typedAnswers) {
        m_answers.push_back(ScriptedAnswer::Typed(std::string(a)));
    }
}

void ScriptedContext::AppendResultText(std::string_view text) {
    AppendGrowing(m_result, text);
}

std::optional<ScriptedAnswer> ScriptedContext::NextAnswer() {
    // m_next stops at the list's size, so AnswersLeft() cannot wrap below zero.
    if (m_next >= m_answers.size()) return std::nullopt;
    return m_answers[m_next++];
}

std::string ScriptedContext::InputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultAnswer) {
    BoxRecord box;
    box.kind = BoxKind::Input;
    box.prompt = prompt;
    box.title = title;
    box.defaultAnswer = defaultAnswer;
    const std::optional<ScriptedAnswer> answer = NextAnswer();
    // A typed empty text returns the same "" as Cancel; only the cancelled flag in the transcript
    // tells them apart.
    if (answer && answer->text) {
        box.answer = *answer->text;
    } else {
        box.cancelled = true;
    }
    m_transcript.push_back(box);
    return box.answer;
}

MessageAnswer ScriptedContext::MessageBox(std::string_view text, std::string_view title,
                                          MessageButtons buttons, MessageIcon) {
    BoxRecord box;
    box.prompt = text;
    box.title = title;
    MessageAnswer result = MessageAnswer::Ok;
    if (buttons == MessageButtons::Ok) {
        box.answer = "ok";
    } else {
        box.kind = BoxKind::Question;
        const std::optional<ScriptedAnswer> answer = NextAnswer();
        const bool yes = answer && answer->text && SaysYes(*answer->text);
        // "Y" gives Yes; "maybe" gives No with unclear set; Cancel or an exhausted list gives No
        // with unclear left false.
        box.unclear = answer && answer->text && !yes && !SaysNo(*answer->text);
        box.answer = yes ? "yes" : "no";
        result = yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    m_transcript.push_back(box);
    return result;
}

void ScriptedContext::ShowPlotWindow() {
    ++m_plotShown;
    // The copy is taken before the hook runs, because the hook gets m_plot by reference and may
    // change it.
    m_filedPlot = m_plot;
    if (m_hook) m_hook(m_plot);
}

}  // namespace korvane
