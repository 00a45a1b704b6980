#pragma once
// The text-file commands New, Open, Save and Save As of the main window.

#include <QString>
#include <memory>
#include <string>

class QWidget;

namespace korvane {

// What the file commands need from the main window.
class FileHost {
public:
    virtual ~FileHost() = default;
    virtual QWidget* DialogParent() = 0;
    virtual QString InputText() const = 0;  // Text1
    virtual void SetInputText(const QString& text) = 0;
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

class FileCommands {
public:
    explicit FileCommands(FileHost& host);
    ~FileCommands();

    void New();
    void Open();
    void Save();
    void SaveAs();

private:
    FileHost& m_host;
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace korvane
