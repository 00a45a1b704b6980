#pragma once
// The text-file commands New, Open, Save and Save As of the main window.

#include <QString>
#include <memory>
#include <string>

#include "methods/run_context.h"

class QWidget;

namespace korvane {

// What the file commands need from the main window.
class FileHost {
  public:
    virtual ~FileHost() = default;
    virtual QWidget* DialogParent() = 0;
    virtual void SetInputText(const QString& text) = 0;  // Text1
    virtual void AppendInputText(const QString& text) = 0;
    virtual const std::string& ResultText() const = 0;  // the Text2 model: UTF-8, CR LF
    virtual void SetResultText(std::string text) = 0;
    virtual void SetStatusText(const QString& text) = 0;  // status panel 1
    // The progress bar while a file loads: shown below Text1 (which gives up the bar's height),
    // then hidden again with Text1's height given back.
    virtual void ShowLoadProgress(int maximum) = 0;
    virtual void SetLoadProgress(int value) = 0;
    virtual void HideLoadProgress() = 0;
};

// A host that only parents the dialogs, for a caller that needs the file dialogs and nothing else of
// the file commands.
class DialogParentHost final : public FileHost {
  public:
    explicit DialogParentHost(QWidget* parent) : m_parent(parent) {}
    QWidget* DialogParent() override { return m_parent; }
    void SetInputText(const QString&) override {}
    void AppendInputText(const QString&) override {}
    const std::string& ResultText() const override { return m_empty; }
    void SetResultText(std::string) override {}
    void SetStatusText(const QString&) override {}
    void ShowLoadProgress(int) override {}
    void SetLoadProgress(int) override {}
    void HideLoadProgress() override {}

  private:
    QWidget* m_parent;
    std::string m_empty;
};

// The modal dialogs of the file commands; the default one shows Qt's, tests script their own.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // An open dialog proposing `fileName`; returns the chosen file, or the empty text on Cancel.
    virtual QString GetOpenFileName(const QString& fileName, const QString& filter) = 0;
    // A save dialog proposing `fileName`; returns the chosen file, or the empty text on Cancel.
    virtual QString GetSaveFileName(const QString& fileName, const QString& filter,
                                    bool confirmOverwrite) = 0;
    virtual MessageAnswer MessageBox(const QString& text, const QString& title, MessageButtons buttons,
                                     MessageIcon icon, MessageAnswer defaultAnswer) = 0;
};

// Qt's file dialogs and message boxes, parented to the host's window.
std::unique_ptr<FileDialogs> MakeQtFileDialogs(FileHost& host);

// A common dialog component: the file name of its last use and its filter, in the
// "description|pattern|description|pattern" form.
struct CommonDialog {
    QString FileName;
    QString Filter;
};

// Turns a "description|pattern|..." filter into Qt's "description (pattern);;..." form, shown with
// the patterns hidden. "*.*" stands for every file, as it does in the Windows dialogs.
QString QtFileFilter(const QString& filter);

class FileCommands {
  public:
    explicit FileCommands(FileHost& host);
    FileCommands(FileHost& host, std::unique_ptr<FileDialogs> dialogs);
    ~FileCommands();

    void New();
    void Open();
    // Opens the file as Open opens the one chosen in its dialog (a file dropped onto the window).
    void OpenFile(const QString& path);
    void Save();
    void SaveAs();

    // The file that Save writes to without asking; a successful Open clears it.
    const QString& ResultsFileName() const;
    const CommonDialog& CommonDialog1() const;  // Open and Save As
    const CommonDialog& CommonDialog2() const;  // Save

  private:
    FileHost& m_host;
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace korvane
