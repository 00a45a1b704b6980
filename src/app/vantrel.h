#pragma once
// The main window Vantrel: the input area Text1, the result area Text2, menus, toolbar, status bar and
// splitter. Every command of the program starts here.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/file_commands.h"
#include "app/layout.h"
#include "methods/plot_request.h"
#include "methods/registry.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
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

    QPlainTextEdit* Text1() const { return m_text1; }
    QPlainTextEdit* Text2() const { return m_text2; }
    QString StatusText() const;  // status panel 1
    PlotRequest& Plot() { return m_plotRequest; }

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
    QString InputText() const override;
    void SetInputText(const QString& text) override;
    void AppendInputText(const QString& text) override;
    const std::string& ResultText() const override { return m_result; }
    void SetResultText(std::string text) override;
    void SetStatusText(const QString& text) override;
    void ShowLoadProgress(int maximum) override;
    void SetLoadProgress(int value) override;
    void HideLoadProgress() override;

    // The result model as a run writes it (Text2 is brought up to date by ShowResult, so a long run
    // sets the widget's text once rather than per append).
    void ReplaceResult(std::string text);
    void AppendResult(std::string_view text);
    void ShowResult();

    // Text2 shows longer lines in rows of at most this many characters: measured on a 1000-node
    // Lagrange result, its first paint takes a twentieth of the time of rows of 49 152 characters,
    // and shorter rows gain nothing more (bench_app_result_area).
    static constexpr int kResultRowLength = 2400;

    // Text1 as the methods read it: UTF-8 with CR LF line breaks.
    std::string InputTextUtf8() const;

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
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> command);
    void EnableMethodEntries();
    void ApplyLayout();
    void PlaceControls();
    void UpdateClock();
    void GotFocus(QWidget* control);
    bool HandleSplitterMouse(QEvent* event);

    QWidget* m_form = nullptr;
    QPlainTextEdit* m_text1 = nullptr;
    QPlainTextEdit* m_text2 = nullptr;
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
    std::string m_result;
    std::size_t m_shownResultSize = 0;  // Text2 shows this prefix of m_result
    bool m_resultReplaced = false;      // Text2 must be set anew
    bool m_inputEndsInCR = false;       // the last text appended to Text1 ended in CR
    PlotRequest m_plotRequest;
    FileCommands m_files;
    std::function<void()> m_closingSequence;
    QWidget* m_lastFocused = nullptr;
    bool m_running = false;
    bool m_placedOnScreen = false;
};

}  // namespace korvane
