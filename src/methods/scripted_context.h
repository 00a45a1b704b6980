#pragma once
// A RunContext without a GUI, for the command line and the tests: scripted answers are consumed in
// order and every box is recorded in a transcript.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "methods/run_context.h"

namespace korvane {

// One scripted answer: typed text, or Cancel.
struct ScriptedAnswer {
    std::optional<std::string> text;  // nullopt: Cancel

    static ScriptedAnswer Typed(std::string t) { return {std::move(t)}; }
    static ScriptedAnswer Cancel() { return {std::nullopt}; }
};

enum class BoxKind { Input, Message, Question };

// One box as the run showed it and as it was answered.
struct BoxRecord {
    BoxKind kind = BoxKind::Message;
    std::string prompt;  // the prompt of an input box, the text of a message box
    std::string title;
    std::string defaultAnswer;  // input boxes only
    std::string answer;         // typed text ("" on Cancel); "ok"; "yes" / "no"
    bool cancelled = false;     // an input box that got Cancel (also when answers ran out)
    bool unclear = false;       // a question whose scripted answer was neither yes nor no (taken as no)

    bool operator==(const BoxRecord&) const = default;
};

// The kind as the transcript names it: "input", "message", "question".
std::string_view BoxKindName(BoxKind kind);

class ScriptedContext : public RunContext {
  public:
    explicit ScriptedContext(std::string input, std::vector<ScriptedAnswer> answers = {});

    // Convenience: every answer typed.
    ScriptedContext(std::string input, std::initializer_list<std::string_view> typedAnswers);

    std::string InputText() const override { return m_input; }
    const std::string& ResultText() const override { return m_result; }
    void SetResultText(std::string text) override { m_result = std::move(text); }
    void AppendResultText(std::string_view text) override;

    // Consumes the next answer; Cancel when none is left.
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer) override;

    // An OK box consumes nothing; a Yes/No question consumes the next answer ("yes" or "y" in any
    // case is Yes, anything else No; No when none is left).
    MessageAnswer MessageBox(std::string_view text, std::string_view title, MessageButtons buttons,
                             MessageIcon icon) override;

    PlotRequest& Plot() override { return m_plot; }
    void ShowPlotWindow() override;
    std::optional<RunResult>& Result() override { return m_resultData; }
    void FocusInput() override { ++m_focusCount; }
    void TableRefused() override { m_refused = true; }

    const std::vector<BoxRecord>& Transcript() const { return m_transcript; }
    std::size_t AnswersLeft() const { return m_answers.size() - m_next; }

    // The request as it stood when the plot window was last shown; nothing if it never was.
    const std::optional<PlotRequest>& FiledPlot() const { return m_filedPlot; }
    int PlotWindowShown() const { return m_plotShown; }
    int InputFocused() const { return m_focusCount; }
    bool Refused() const { return m_refused; }

    // Called after the plot request is recorded, each time the plot window is shown.
    void SetPlotWindowHook(std::function<void(PlotRequest&)> hook) { m_hook = std::move(hook); }

  private:
    std::optional<ScriptedAnswer> NextAnswer();

    std::string m_input;
    std::string m_result;
    std::vector<ScriptedAnswer> m_answers;
    std::size_t m_next = 0;
    std::vector<BoxRecord> m_transcript;
    PlotRequest m_plot;
    std::optional<RunResult> m_resultData;
    std::optional<PlotRequest> m_filedPlot;
    int m_plotShown = 0;
    int m_focusCount = 0;
    bool m_refused = false;
    std::function<void(PlotRequest&)> m_hook;
};

}  // namespace korvane
