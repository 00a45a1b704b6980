// The main window's commands: their binding to the names of the command table, the edit commands
// and the display settings.

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "app/about_exit.h"
#include "app/box_lines.h"
#include "app/common_module.h"
#include "app/qt_run_context.h"
#include "app/vantrel.h"
#include "shell/shell_texts.h"

namespace korvane {

namespace {

void SetTextColour(QPlainTextEdit* area, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = area->palette();
    palette.setColor(role, colour);
    area->setPalette(palette);
}

QIcon Swatch(const QColor& colour) {
    QPixmap picture(16, 16);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(0, 0, 15, 15);
    return QIcon(picture);
}

std::uint32_t ToPlotColour(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

QColor ChooseColour(const QColor& initial, QWidget* parent) {
    return QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
}

// With translated style names the font dialog fails to preselect the current style (bold, italic),
// so OK on an unchanged dialog would drop it; select it in the style list by its own name.
void SelectCurrentStyle(QFontDialog& dialog, const QFont& font) {
    const QList<QListView*> lists = dialog.findChildren<QListView*>();
    if (lists.size() < 2) {
        return;
    }
    QListView* styles = lists[1];
    const QString family = dialog.currentFont().family();
    for (int row = 0; row < styles->model()->rowCount(); ++row) {
        const QModelIndex index = styles->model()->index(row, 0);
        const QString style = index.data().toString();
        if (QFontDatabase::bold(family, style) == font.bold() &&
            QFontDatabase::italic(family, style) == font.italic()) {
            styles->setCurrentIndex(index);
            return;
        }
    }
}

}  // namespace

// The commands that the command table's menu items, accelerators and toolbar keys name, and the
// methods by their menu item names.
void Vantrel::BindCommands(std::span<const MethodEntry> methods) {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"FileNew",
         [this] {
             m_files.New();
             m_lastResult.reset();
             m_analysis.ResultChanged();
         }},
        {"FileOpen", [this] { m_files.Open(); }},
        {"FileSave", [this] { m_files.Save(); }},
        {"FileSaveAs", [this] { m_files.SaveAs(); }},
        {"File", [this] { close(); }},
        {"EditSelectAll", [this] { SelectAllInput(); }},
        {"EditCut", [this] { CutSelection(); }},
        {"EditCopy", [this] { CopySelection(); }},
        {"EditPaste", [this] { PasteClipboard(); }},
        {"EditDelete", [this] { DeleteInput(); }},
        {"undoInput", [this] { UndoInput(); }},
        {"redoInput", [this] { RedoInput(); }},
        {"ShowStyle", [this] { ShowStyle(); }},
        {"ShowBackcolor", [this] { ShowBackcolor(); }},
        {"ShowDefault", [this] { ShowDefault(); }},
        {"mnuShowPicture", [this] { ShowPlotColour(); }},
        {"mnuHelpFile", [this] { ShowHelpFile(this, QStringLiteral("VantrelHelp.CHM")); }},
        {"mnuAbout", [this] { ShowAboutDialog(this); }},
        {"mnuAnalyseAt", [this] { m_analysis.At(); }},
        {"mnuAnalyseIntegral", [this] { m_analysis.Integral(); }},
        {"mnuAnalyseResiduals", [this] { m_analysis.Residuals(); }},
    };
    for (const auto& [name, command] : commands) {
        m_commands.Bind(QString::fromLatin1(name), command);
    }
    for (const MethodEntry& method : methods) {
        const MethodEntry* entry = &method;
        m_commands.Bind(QString::fromUtf8(method.itemName), [this, entry] { RunMethod(*entry); });
    }
}

// One run at a time. A failure escaping the method (out of memory, or anything else) ends the run
// through the commands' failure path, shown over what the run has written so far.
void Vantrel::RunMethod(const MethodEntry& method) {
    if (m_running || method.run == nullptr) {
        return;
    }
    m_running = true;
    m_lastResult.reset();
    QtRunContext run(*m_text1, *m_text2, m_plotRequest, m_lastResult, m_plotColour, *this);
    RunReportingFailure(
        this, [&] { method.run(run); }, [this] { m_text2->Refresh(); });
    m_text2->Refresh();
    m_running = false;
    m_analysis.ResultChanged();
}

// With the focus in Text2 and text selected there, that selection is what the user means to copy;
// otherwise the selection of Text1 (an empty one puts empty text on the clipboard).
void Vantrel::CopySelection() {
    if (focusWidget() == Text2() && Text2()->textCursor().hasSelection()) {
        Text2()->copy();
        return;
    }
    QApplication::clipboard()->setText(Text1()->textCursor().selection().toPlainText());
}

void Vantrel::CutSelection() {
    QApplication::clipboard()->setText(Text1()->textCursor().selection().toPlainText());
    QTextCursor cursor = Text1()->textCursor();
    cursor.removeSelectedText();
    Text1()->setTextCursor(cursor);
}

void Vantrel::PasteClipboard() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        return;
    }
    QTextCursor cursor = Text1()->textCursor();
    cursor.insertText(BoxLines(text));
    Text1()->setTextCursor(cursor);
}

void Vantrel::SelectAllInput() {
    Text1()->selectAll();
}

// Deletes the selection, or the character after the caret; a line break goes as a whole.
void Vantrel::DeleteInput() {
    QTextCursor cursor = Text1()->textCursor();
    if (!cursor.hasSelection()) {
        if (cursor.atEnd()) {
            return;
        }
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    Text1()->setTextCursor(cursor);
}

void Vantrel::UndoInput() {
    Text1()->undo();
}

void Vantrel::RedoInput() {
    Text1()->redo();
}

void Vantrel::Toolbar1ButtonClick(const QString& key) {
    m_commands.Run(ToolbarCommand(key));
}

// The font dialog with its effects (strikeout, underline, text colour) for both areas.
void Vantrel::ShowStyle() {
    QFontDialog dialog(Text1()->font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);

    QColor colour = Text1()->palette().color(QPalette::Text);
    auto* colourButton =
        new QPushButton(Swatch(colour), QString::fromUtf8(texts::kFontColourButton), &dialog);
    colourButton->setObjectName(QStringLiteral("FontColour"));
    connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = ChooseColour(colour, &dialog);
        if (!chosen.isValid()) {
            return;
        }
        colour = chosen;
        colourButton->setIcon(Swatch(colour));
    });
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        buttons->addButton(colourButton, QDialogButtonBox::ActionRole);
    }
    SelectCurrentStyle(dialog, Text1()->font());

    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QFont chosen = dialog.selectedFont();
    for (QPlainTextEdit* area : TextAreas()) {
        QFont font = area->font();
        // A name is taken only when it sorts after a single blank (it is not empty).
        if (chosen.family() > QStringLiteral(" ")) {
            font.setFamily(chosen.family());
        }
        font.setPointSizeF(chosen.pointSizeF());
        font.setBold(chosen.bold());
        font.setItalic(chosen.italic());
        font.setStrikeOut(chosen.strikeOut());
        font.setUnderline(chosen.underline());
        area->setFont(font);
        SetTextColour(area, QPalette::Text, colour);
    }
}

void Vantrel::ShowBackcolor() {
    const QColor chosen = ChooseColour(Text1()->palette().color(QPalette::Base), this);
    if (!chosen.isValid()) {
        return;
    }
    for (QPlainTextEdit* area : TextAreas()) {
        SetTextColour(area, QPalette::Base, chosen);
    }
}

void Vantrel::ShowPlotColour() {
    const std::uint32_t current = m_plotColour;
    const QColor chosen =
        ChooseColour(QColor(static_cast<int>(current & 0xFF), static_cast<int>((current >> 8) & 0xFF),
                            static_cast<int>((current >> 16) & 0xFF)),
                     this);
    if (!chosen.isValid()) {
        return;
    }
    m_plotColour = ToPlotColour(chosen);
}

// The defaults: 9 points, regular, the system's window colours, black plot points; the face stays.
void Vantrel::ShowDefault() {
    const QPalette system = QApplication::palette();
    for (QPlainTextEdit* area : TextAreas()) {
        QFont font = area->font();
        font.setPointSize(kDefaultPointSize);
        font.setBold(false);
        font.setItalic(false);
        font.setStrikeOut(false);
        font.setUnderline(false);
        area->setFont(font);
        SetTextColour(area, QPalette::Text, system.color(QPalette::Text));
    }
    for (QPlainTextEdit* area : TextAreas()) {
        SetTextColour(area, QPalette::Base, system.color(QPalette::Base));
    }
    m_plotColour = 0;
}

}  // namespace korvane
