/*
 * Carries out the analysis commands on the current result: values at given x, an integral between
 * two ends, and residuals. Each command fills an AnalysisRequest, has Analyse answer it and adds
 * the report to the window, which ShowWindow creates on first use. ResultChanged brings the menu
 * and an open window in line with the result, so it has to be called after each change of it.
 */
#include "app/analysis_commands.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

#include "analysis/analysis.h"
#include "app/analysis_window_loader.h"
#include "app/analysis_window_texts.h"
#include "app/file_commands.h"
#include "formula/evaluator.h"
#include "shell/application_title.h"
#include "shell/message_box.h"

namespace korvane {

namespace {

// More x than this in one answer are refused, so one answer cannot fill the memory.
constexpr std::size_t kMaxX = 10000;

}  // namespace

// Splits at runs of white space and of ASCII or full-width commas, so "1, 2，3" gives three entries
// and a blank answer gives none.
std::vector<double> ReadAnalysisNumbers(const QString& answer) {
    static const QRegularExpression separators(QStringLiteral("[\\s,，]+"));
    std::vector<double> numbers;
    for (const QString& entry : answer.split(separators, Qt::SkipEmptyParts)) {
        numbers.push_back(ReadNumber(entry.toStdString()));
        // Stops one past the limit: 10001 numbers tell At that there were too many, and the rest
        // need no converting.
        if (numbers.size() > kMaxX) break;
    }
    return numbers;
}

AnalysisCommands::AnalysisCommands(QWidget& parent, const std::optional<RunResult>& result)
    : m_parent(parent), m_result(result) {}

// Deleting null does nothing, so this also holds when no window was ever opened.
AnalysisCommands::~AnalysisCommands() {
    delete m_window;
}

// Sets the enabled state at once. Only items already in the menu are reached; those added later
// keep their own state until the next ResultChanged.
void AnalysisCommands::SetMenu(QMenu* menu) {
    m_menu = menu;
    ResultChanged();
}

void AnalysisCommands::ResultChanged() {
    const bool available = m_result.has_value();
    if (m_menu != nullptr) {
        // The items are switched as well as the menu's own entry, since an item's shortcut would
        // still work under a disabled menu title.
        m_menu->menuAction()->setEnabled(available);
        for (QAction* item : m_menu->actions()) {
            item->setEnabled(available);
        }
    }
    if (AnalysisView* window = Window()) window->SetResult(m_result);
}

namespace {

// A new window opens centred over its parent and inside the screen's available area.
void PlaceOverParent(QWidget& window, const QWidget& parent) {
    QRect frame(QPoint(0, 0), window.size());
    frame.moveCenter(parent.frameGeometry().center());
    if (const QScreen* screen = parent.screen()) {
        const QRect area = screen->availableGeometry();
        // The size is cut to the screen first, because std::clamp needs its lower bound not to
        // exceed the upper one.
        frame.setSize(frame.size().boundedTo(area.size()));
        // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919 a frame 800
        // wide can start at 1120 at most and then ends at 1919.
        frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
        frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    }
    window.resize(frame.size());
    window.move(frame.topLeft());
}

// The program's save dialog for the window's CSV files.
QString ChooseCsvFile(QWidget* parent, const QString& proposed) {
    DialogParentHost host(parent);
    return MakeQtFileDialogs(host)->GetSaveFileName(proposed,
                                                    QtFileFilter(QString::fromUtf8(texts::kCsvFilter)), true);
}

}  // namespace

// Returns null, after telling the user why, when the factory gives no function to make the window;
// the commands then add no report.
AnalysisView* AnalysisCommands::ShowWindow() {
    if (!m_window) {
        QString error;
        const MakeAnalysisWindowFunction make = AnalysisWindowFactory(&error);
        if (make == nullptr) {
            Message(QString::fromUtf8(texts::kAnalysisWindowMissing).arg(error));
            return nullptr;
        }
        m_view = make(&m_parent, ChooseCsvFile);
        m_window = &m_view->Widget();
        // A window made only now has missed the earlier ResultChanged calls, so it gets the result
        // here, before it is shown.
        m_view->SetResult(m_result);
        // Done only on creation, so a window the user has moved stays where it is on later calls.
        PlaceOverParent(*m_window, m_parent);
    }
    m_window->show();
    m_window->raise();
    return m_view;
}

// Cancel gives nullopt, while an accepted empty field gives an empty string; the callers check for
// both.
std::optional<QString> AnalysisCommands::Ask(const QString& prompt, const QString& title) {
    QInputDialog box(&m_parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
}

void AnalysisCommands::Message(const QString& text) {
    ShowMessageBox(&m_parent, text, ApplicationTitle(), MessageButtons::Ok, MessageIcon::Exclamation);
}

// An empty answer or Cancel asks nothing.
void AnalysisCommands::At() {
    if (!m_result) return;
    const std::optional<QString> answer =
        Ask(QString::fromUtf8(texts::kAnalyseAtPrompt), QString::fromUtf8(texts::kAnalyseAtTitle));
    if (!answer) return;
    AnalysisRequest request;
    request.at = ReadAnalysisNumbers(*answer);
    if (request.at.empty()) return;
    // Checked before ShowWindow, so a refused answer opens no window.
    if (request.at.size() > kMaxX) {
        Message(QString::fromUtf8(texts::kTooManyX));
        return;
    }
    // The window comes first: if it cannot be made, nothing is computed.
    if (AnalysisView* window = ShowWindow()) window->AddReport(Analyse(*m_result, request));
}

void AnalysisCommands::Integral() {
    if (!m_result) return;
    const std::optional<QString> answer = Ask(QString::fromUtf8(texts::kAnalyseIntegralPrompt),
                                              QString::fromUtf8(texts::kAnalyseIntegralTitle));
    // Blanks alone count as no answer, but a lone "," passes here, yields no numbers and so gets
    // the message below.
    if (!answer || answer->trimmed().isEmpty()) return;
    const std::vector<double> ends = ReadAnalysisNumbers(*answer);
    if (ends.size() != 2) {
        Message(QString::fromUtf8(texts::kIntegralNeedsTwo));
        return;
    }
    AnalysisRequest request;
    // The ends keep the order typed: "2, 1" asks for the integral from 2 to 1.
    request.integrals.emplace_back(ends[0], ends[1]);
    if (AnalysisView* window = ShowWindow()) window->AddReport(Analyse(*m_result, request));
}

// Needs no input, since the residuals are taken at the table's own nodes.
void AnalysisCommands::Residuals() {
    if (!m_result) return;
    AnalysisRequest request;
    request.residuals = true;
    if (AnalysisView* window = ShowWindow()) window->AddReport(Analyse(*m_result, request));
}

}  // namespace korvane
