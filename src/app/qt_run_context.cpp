/*
 * Serves a method run from the main window's widgets. Result writes change only the result area's
 * model, so a long run costs no display work until the user has to look: both boxes and the plot
 * window call Refresh first. Texts for the boxes go through BoxText, from UTF-8 to a QString with
 * LF breaks, and answers return as UTF-8.
 */
#include "app/qt_run_context.h"

#include <QInputDialog>

#include "app/box_lines.h"
#include "app/input_area.h"
#include "app/result_area.h"
#include "plot/plot_window.h"
#include "shell/message_box.h"

namespace korvane {

namespace {

// Box texts use CR LF line breaks; the dialogs want LF.
QString BoxText(std::string_view text) {
    return BoxLines(QString::fromUtf8(text));
}

QString BoxTitle(std::string_view title) {
    return BoxText(title.empty() ? kApplicationTitle : title);
}

}  // namespace

std::string QtRunContext::InputText() const {
    return m_input.TextUtf8();
}

const std::string& QtRunContext::ResultText() const {
    return m_result.Text();
}

void QtRunContext::SetResultText(std::string text) {
    m_result.Replace(std::move(text));
}

void QtRunContext::AppendResultText(std::string_view text) {
    m_result.Append(text);
}

// Every box shows the result area as the run has written it so far.
std::string QtRunContext::InputBox(std::string_view prompt, std::string_view title,
                                   std::string_view defaultAnswer) {
    m_result.Refresh();
    QInputDialog box(&m_dialogParent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(BoxTitle(title));
    box.setLabelText(BoxText(prompt));
    box.setTextValue(BoxText(defaultAnswer));
    // Cancel gives an empty string, the same as OK on an empty field, so the caller can't tell the
    // two apart.
    if (box.exec() != QDialog::Accepted) {
        return {};
    }
    return box.textValue().toStdString();
}

MessageAnswer QtRunContext::MessageBox(std::string_view text, std::string_view title, MessageButtons buttons,
                                       MessageIcon icon) {
    m_result.Refresh();
    return ShowMessageBox(&m_dialogParent, BoxText(text), BoxTitle(title), buttons, icon);
}

void QtRunContext::ShowPlotWindow() {
    m_result.Refresh();
    // The qualifier is needed: inside the class, the member of this name hides the free function.
    korvane::ShowPlotWindow(m_plot, m_plotColour);
}

void QtRunContext::FocusInput() {
    m_input.setFocus();
}

}  // namespace korvane
