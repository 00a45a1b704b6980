#pragma once
// The main window Vantrel: the input area Text1, the result area Text2, menus, toolbar, status bar
// and splitter, laid out by the rules of layout.h (vantrel.cpp). Every command of the program starts
// here (vantrel_commands.cpp).

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/analysis_commands.h"
#include "app/command_table.h"
#include "app/file_commands.h"
#include "app/input_area.h"
#include "app/layout.h"
#include "app/result_area.h"
#include "methods/plot_request.h"
#include "methods/registry.h"
#include "methods/run_result.h"

class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolBar;

namespace korvane {

class Vantrel : public QMainWindow, public FileHost {
    Q_OBJECT

  public:
    // Builds the window with the methods menu made from `methods` (normally MethodRegistry()).
    explicit Vantrel(std::span<const MethodEntry> methods, QWidget* parent = nullptr);
    ~Vantrel() override;

    InputArea* Text1() const { return m_text1; }
    ResultArea* Text2() const { return m_text2; }
    // Both areas, for what applies to both alike.
    QList<QPlainTextEdit*> TextAreas() const { return {m_text1, m_text2}; }
    QString StatusText() const;  // status panel 1
    PlotRequest& Plot() { return m_plotRequest; }
    // The result of the last method run, kept until the next run or 新建; nothing before the first.
    const std::optional<RunResult>& LastResult() const { return m_lastResult; }
    // The colour of plotted points, 0x00BBGGRR (red in the low byte); 0 (black) at start. The
    // display settings write it; a plot window reads it when a drawing starts.
    std::uint32_t PlotColour() const { return m_plotColour; }

    // The commands of the 分析 menu and their window.
    AnalysisCommands& Analysis() { return m_analysis; }

    // The commands of the menus, the accelerators and the toolbar, by name.
    CommandRunner& Commands() { return m_commands; }

    // Layout in twips: the public layout procedure, the current places, and the window's measures.
    void SizeControls(double& x);
    const MainLayout& Layout() const { return m_layout; }
    double OuterWidthTwips() const;
    double OuterHeightTwips() const;
    double ScaleHeightTwips() const;

    // Edit commands: they work on Text1 whichever control has the focus.
    void CopySelection();
    void CutSelection();
    void PasteClipboard();
    void SelectAllInput();
    void DeleteInput();
    void UndoInput();
    void RedoInput();

    // The toolbar's ButtonClick: the command is chosen by the button's key.
    void Toolbar1ButtonClick(const QString& key);

    // Display settings.
    void ShowStyle();
    void ShowBackcolor();
    void ShowDefault();
    void ShowPlotColour();

    // Runs one method against Text1 and Text2 with modal Qt boxes.
    void RunMethod(const MethodEntry& method);

    // What closing the main window does (by default: show the exit screen, close the About dialog).
    void SetClosingSequence(std::function<void()> sequence) { m_closingSequence = std::move(sequence); }

    // FileHost.
    QWidget* DialogParent() override { return this; }
    void SetInputText(const QString& text) override { m_text1->SetText(text); }
    void AppendInputText(const QString& text) override;
    const std::string& ResultText() const override { return m_text2->Text(); }
    void SetResultText(std::string text) override { m_text2->SetText(std::move(text)); }
    void SetStatusText(const QString& text) override;
    void ShowLoadProgress(int maximum) override;
    void SetLoadProgress(int value) override;
    void HideLoadProgress() override;

    // The size "默认" gives both areas, in points.
    static constexpr int kDefaultPointSize = 9;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void CreateMenus(std::span<const MethodEntry> methods);
    void CreateToolbar();
    void CreateStatusBar();
    void BindCommands(std::span<const MethodEntry> methods);
    void EnableMethodEntries();
    void ApplyLayout();
    void PlaceControls();
    void UpdateClock();
    void GotFocus(QWidget* control);
    bool HandleSplitterMouse(QEvent* event);

    QWidget* m_form = nullptr;
    InputArea* m_text1 = nullptr;
    ResultArea* m_text2 = nullptr;
    QWidget* m_picSplitter = nullptr;
    QWidget* m_imgSplitter = nullptr;
    QToolBar* m_toolbar1 = nullptr;
    QStatusBar* m_statusBar1 = nullptr;
    TwipsRect m_progressRect;
    QLabel* m_statusPanels[3] = {};
    QProgressBar* m_progressBar1 = nullptr;
    QTimer* m_clock = nullptr;
    QMenu* m_mnuCalculate = nullptr;
    QList<QAction*> m_methodEntries;  // the ten entries the enabling rule switches
    QList<QKeySequence> m_accelerators;

    MainLayout m_layout;
    PlotRequest m_plotRequest;
    std::optional<RunResult> m_lastResult;
    AnalysisCommands m_analysis{*this, m_lastResult};
    std::uint32_t m_plotColour = 0;
    FileCommands m_files;
    CommandRunner m_commands;
    std::function<void()> m_closingSequence;
    QWidget* m_lastFocused = nullptr;
    QString m_loading;         // the text of a file being loaded, set into Text1 once it is complete
    bool m_loadShown = false;  // the progress bar is shown
    bool m_running = false;
    bool m_placedOnScreen = false;
};

}  // namespace korvane
