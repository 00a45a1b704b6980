#pragma once
// RunContext on Qt: a method run reads the input area, writes the result area's model and asks its
// questions with modal Qt boxes over the main window.

#include <cstdint>

#include "methods/run_context.h"

class QWidget;

namespace korvane {

class InputArea;
class ResultArea;

class QtRunContext : public RunContext {
  public:
    // `plotColour` is the colour of plotted points, read by the plot window when a drawing starts;
    // it and `plot` must outlive the plot window the run opens.
    QtRunContext(InputArea& input, ResultArea& result, PlotRequest& plot, std::optional<RunResult>& runResult,
                 const std::uint32_t& plotColour, QWidget& dialogParent)
        : m_input(input),
          m_result(result),
          m_plot(plot),
          m_runResult(runResult),
          m_plotColour(plotColour),
          m_dialogParent(dialogParent) {}

    std::string InputText() const override;
    const std::string& ResultText() const override;
    void SetResultText(std::string text) override;
    void AppendResultText(std::string_view text) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer) override;
    MessageAnswer MessageBox(std::string_view text, std::string_view title, MessageButtons buttons,
                             MessageIcon icon) override;
    PlotRequest& Plot() override { return m_plot; }
    void ShowPlotWindow() override;
    std::optional<RunResult>& Result() override { return m_runResult; }
    void FocusInput() override;
    bool CompilesAhead() const override { return true; }

  private:
    InputArea& m_input;
    ResultArea& m_result;
    PlotRequest& m_plot;
    std::optional<RunResult>& m_runResult;
    const std::uint32_t& m_plotColour;
    QWidget& m_dialogParent;
};

}  // namespace korvane
