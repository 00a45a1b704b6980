#include "app/qt_run_context.h"

#include <QInputDialog>
#include <QPlainTextEdit>

#include "app/message_box.h"
#include "app/vantrel.h"
#include "plot/plot_window.h"

namespace korvane {

namespace {

// Box texts use CR LF line breaks; the dialogs want LF.
QString BoxText(std::string_view text) {
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString BoxTitle(std::string_view title) {
    return BoxText(title.empty() ? kApplicationTitle : title);
}

}  // namespace

std::string QtRunContext::InputText() const {
    return m_window.InputTextUtf8();
}

const std::string& QtRunContext::ResultText() const {
    return m_window.ResultText();
}

void QtRunContext::SetResultText(std::string text) {
    m_window.ReplaceResult(std::move(text));
}

void QtRunContext::AppendResultText(std::string_view text) {
    m_window.AppendResult(text);
}

std::string QtRunContext::InputBox(std::string_view prompt, std::string_view title,
                                   std::string_view defaultAnswer) {
    m_window.ShowResult();
    QInputDialog box(&m_window);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(BoxTitle(title));
    box.setLabelText(BoxText(prompt));
    box.setTextValue(BoxText(defaultAnswer));
    if (box.exec() != QDialog::Accepted) {
        return {};
    }
    return box.textValue().toStdString();
}

MessageAnswer QtRunContext::MessageBox(std::string_view text, std::string_view title, MessageButtons buttons,
                                       MessageIcon icon) {
    m_window.ShowResult();
    return ShowMessageBox(&m_window, BoxText(text), BoxTitle(title), buttons, icon);
}

PlotRequest& QtRunContext::Plot() {
    return m_window.Plot();
}

void QtRunContext::ShowPlotWindow() {
    m_window.ShowResult();
    korvane::ShowPlotWindow(m_window.Plot());
}

void QtRunContext::FocusInput() {
    m_window.Text1()->setFocus();
}

}  // namespace korvane
