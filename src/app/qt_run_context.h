#pragma once
// RunContext on Qt: a method run works on the main window's Text1 and result model and asks its
// questions with modal Qt boxes.

#include "methods/run_context.h"

namespace korvane {

class Vantrel;

class QtRunContext : public RunContext {
  public:
    explicit QtRunContext(Vantrel& window) : m_window(window) {}

    std::string InputText() const override;
    const std::string& ResultText() const override;
    void SetResultText(std::string text) override;
    void AppendResultText(std::string_view text) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer) override;
    MessageAnswer MessageBox(std::string_view text, std::string_view title, MessageButtons buttons,
                             MessageIcon icon) override;
    PlotRequest& Plot() override;
    void ShowPlotWindow() override;
    void FocusInput() override;

  private:
    Vantrel& m_window;
};

}  // namespace korvane
