#pragma once
// RunContext: everything a method run may touch. The app implements it with the real text areas and
// Qt's modal boxes; the CLI and the tests with a scripted context.

#include <optional>
#include <string>
#include <string_view>

#include "methods/application_title.h"
#include "methods/plot_request.h"
#include "methods/run_result.h"

namespace korvane {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Question, Exclamation, Critical };
enum class MessageAnswer { Ok, Yes, No };

class RunContext {
  public:
    virtual ~RunContext() = default;

    // Text1, the input area (UTF-8).
    virtual std::string InputText() const = 0;

    // Text2, the result area: UTF-8 with CR LF line ends, exactly as the methods write it.
    virtual const std::string& ResultText() const = 0;
    virtual void SetResultText(std::string text) = 0;
    virtual void AppendResultText(std::string_view text) = 0;

    // A modal input box; returns the typed text, or the empty text on Cancel.
    virtual std::string InputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultAnswer) = 0;

    // A modal message box.
    virtual MessageAnswer MessageBox(std::string_view text, std::string_view title, MessageButtons buttons,
                                     MessageIcon icon) = 0;

    // The program's single plot request, and the plot window that draws it.
    virtual PlotRequest& Plot() = 0;
    virtual void ShowPlotWindow() = 0;

    // The result of the run, kept as data: a method that writes its result formula stores it here.
    // Emptied by whoever starts a run; kept until the next run (or 新建 in the window).
    virtual std::optional<RunResult>& Result() = 0;

    // Gives Text1 the focus.
    virtual void FocusInput() = 0;

    // Told when the method refused its table (validation pattern); the CLI turns it into its exit
    // status. The GUI has nothing to do.
    virtual void TableRefused() {}

    // Whether a result's program is worth compiling in the background while its boxes are answered:
    // in the window a person reads the result first, so the plot draws at once on Yes. A run whose
    // boxes are answered at once (the CLI, scripts) would only wait for it or compile it for nothing.
    virtual bool CompilesAhead() const { return false; }
};

}  // namespace korvane
