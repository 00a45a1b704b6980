// The text-file commands: New, Open, Save and Save As.

#include "app/file_commands.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "app/app_setup.h"
#include "app/text_file_io.h"
#include "shell/application_title.h"
#include "shell/message_box.h"
#include "shell/shell_texts.h"
#include "text/gbk.h"
#include "text/size_limits.h"
#include "text/text_file_encoding.h"
#include "text/utf8.h"

namespace korvane {

namespace {

constexpr std::int64_t kAskAbove = 1500;
// The one input limit of the window's Open and the CLI's input.
constexpr auto kRefuseFrom = static_cast<std::int64_t>(kInputLimit);
// Characters appended to Text1 per progress step: at least this many, and at most kLoadSteps steps
// for a file of any size, so a large table loads in few appends with its progress shown.
constexpr qsizetype kLoadChunk = 4096;
constexpr qsizetype kLoadSteps = 16;

// The dialogs of a desktop session: Qt's file dialogs and message boxes.
class QtFileDialogs final : public FileDialogs {
  public:
    explicit QtFileDialogs(FileHost& host) : m_host(host) {}

    QString GetOpenFileName(const QString& fileName, const QString& filter) override {
        return Ask(QString::fromUtf8(texts::kOpenCaption), fileName, filter, QFileDialog::AcceptOpen, {});
    }

    QString GetSaveFileName(const QString& fileName, const QString& filter, bool confirmOverwrite) override {
        return Ask(QString::fromUtf8(texts::kSaveAsCaption), fileName, filter, QFileDialog::AcceptSave,
                   confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    }

    MessageAnswer MessageBox(const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon icon, MessageAnswer defaultAnswer) override {
        return ShowMessageBox(m_host.DialogParent(), text, title, buttons, icon, defaultAnswer);
    }

  private:
    // Qt's own dialog, so that it speaks the program's language; the chosen file, or the empty text.
    QString Ask(const QString& caption, const QString& fileName, const QString& filter,
                QFileDialog::AcceptMode mode, QFileDialog::Options options) {
        QFileDialog dialog(m_host.DialogParent(), caption, QString(), filter);
        dialog.setOptions(options | QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
        if (!fileName.isEmpty()) dialog.selectFile(fileName);
        LocaliseFileDialog(dialog);
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.selectedFiles().value(0);
    }

    FileHost& m_host;
};

// The end of the next chunk of `text` from `start`: never between the halves of a surrogate pair or
// of a CR LF line break.
qsizetype ChunkEnd(const QString& text, qsizetype start) {
    const qsizetype chunk = std::max(kLoadChunk, text.size() / kLoadSteps + 1);
    qsizetype end = std::min(text.size(), start + chunk);
    if (end < text.size() && (text[end].isLowSurrogate() || (text[end] == u'\n' && text[end - 1] == u'\r'))) {
        ++end;
    }
    return end;
}

QString FullPath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        }
        entries << parts[i] + QStringLiteral(" (%1)").arg(patterns.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}

struct FileCommands::State {
    std::unique_ptr<FileDialogs> dialogs;
    QString resultsFileName;
    CommonDialog commonDialog1;
    CommonDialog commonDialog2;

    MessageAnswer Message(const QString& text, const QString& title = ApplicationTitle(),
                          MessageIcon icon = MessageIcon::None) {
        return dialogs->MessageBox(text, title, MessageButtons::Ok, icon, MessageAnswer::Ok);
    }

    MessageAnswer Message(std::string_view text, std::string_view title = kApplicationTitle,
                          MessageIcon icon = MessageIcon::None) {
        return Message(QString::fromUtf8(text), QString::fromUtf8(title), icon);
    }

    // Writes the result text to `path` in the ANSI code page; reports every failure to the user.
    bool WriteResult(const std::string& text, const QString& path) {
        const text::GbkEncoding encoded = text::EncodeGbk(text);
        if (!encoded.ok) {
            const auto line = std::count(text.begin(), text.begin() + encoded.offset, '\n') + 1;
            const char32_t c = encoded.unencodable;
            const QString codePoint =
                QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0');
            Message(
                QString::fromUtf8(texts::kUnencodable).arg(QString::fromUcs4(&c, 1), codePoint).arg(line));
            return false;
        }
        if (!WriteFileAtomically(path, encoded.bytes)) {
            Message(texts::kOperationFailed);
            return false;
        }
        return true;
    }
};

std::unique_ptr<FileDialogs> MakeQtFileDialogs(FileHost& host) {
    return std::make_unique<QtFileDialogs>(host);
}

FileCommands::FileCommands(FileHost& host) : FileCommands(host, MakeQtFileDialogs(host)) {}

FileCommands::FileCommands(FileHost& host, std::unique_ptr<FileDialogs> dialogs)
    : m_host(host), m_state(std::make_unique<State>()) {
    m_state->dialogs = std::move(dialogs);
}

FileCommands::~FileCommands() = default;

const QString& FileCommands::ResultsFileName() const {
    return m_state->resultsFileName;
}
const CommonDialog& FileCommands::CommonDialog1() const {
    return m_state->commonDialog1;
}
const CommonDialog& FileCommands::CommonDialog2() const {
    return m_state->commonDialog2;
}

// Empties both areas.
void FileCommands::New() {
    m_host.SetInputText({});
    m_host.SetResultText({});
    m_host.SetStatusText(QString::fromUtf8(texts::kStatusIdle));
}

// Loads a text file into Text1. The file is read and decoded before anything changes, so a file
// that cannot be read or is not text leaves both areas as they were; a cancelled dialog keeps the
// name it proposed.
void FileCommands::Open() {
    State& s = *m_state;
    CommonDialog& dialog = s.commonDialog1;
    dialog.Filter = QString::fromUtf8(texts::kTextFileFilter);
    const QString path = s.dialogs->GetOpenFileName(dialog.FileName, QtFileFilter(dialog.Filter));
    if (path.isEmpty()) return;
    dialog.FileName = path;
    OpenFile(path);
}

// The file's length decides first: a question above 1500 bytes, the refusal from the input limit.
void FileCommands::OpenFile(const QString& path) {
    State& s = *m_state;
    const ReadFileResult file = ReadFileBytes(path, kRefuseFrom - 1);
    if (file.failure) {
        s.Message(texts::kCannotOpen, texts::kWarningTitle, MessageIcon::Critical);
        return;
    }
    if (file.length > kAskAbove &&
        s.dialogs->MessageBox(QString::fromUtf8(texts::kAskLargeFile),
                              QString::fromUtf8(texts::kAskLargeFileTitle), MessageButtons::YesNo,
                              MessageIcon::Question, MessageAnswer::No) != MessageAnswer::Yes) {
        return;
    }
    if (file.length >= kRefuseFrom) {
        s.Message(texts::kFileTooLarge, texts::kWarningTitle, MessageIcon::Critical);
        return;
    }
    const auto decoded = text::DecodeTextFile(file.bytes);
    if (!decoded) {
        s.Message(texts::kNotText, texts::kWarningTitle, MessageIcon::Critical);
        return;
    }

    m_host.SetInputText({});
    m_host.SetResultText({});
    if (file.length == 0) {
        s.Message(texts::kFileEmpty);
        return;
    }
    const QString text = QString::fromStdString(decoded->text);
    m_host.ShowLoadProgress(static_cast<int>(file.length));
    qsizetype loaded = 0;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = ChunkEnd(text, start);
        const QString chunk = text.mid(start, end - start);
        m_host.AppendInputText(chunk);
        loaded += static_cast<qsizetype>(text::CodePointCount(chunk.toStdString()));
        m_host.SetLoadProgress(static_cast<int>(loaded));
        start = end;
    }
    m_host.SetLoadProgress(0);
    m_host.HideLoadProgress();
    s.resultsFileName.clear();
    m_host.SetStatusText(FullPath(path));
}

// Writes Text2 to the file Save last wrote, asking for one when there is none. A cancelled dialog
// gives the empty name, which ends the command with its message.
void FileCommands::Save() {
    State& s = *m_state;
    const std::string& text = m_host.ResultText();
    if (text.empty()) {
        s.Message(texts::kResultEmpty);
        return;
    }
    CommonDialog& dialog = s.commonDialog2;
    if (dialog.FileName.isEmpty() || s.resultsFileName.isEmpty()) {
        dialog.Filter = QString::fromUtf8(texts::kTextFileFilter);
        dialog.FileName = s.dialogs->GetSaveFileName(dialog.FileName, QtFileFilter(dialog.Filter), false);
    }
    s.resultsFileName = dialog.FileName;
    if (s.resultsFileName.isEmpty()) {
        s.Message(texts::kNotSaved);
        return;
    }
    if (!s.WriteResult(text, s.resultsFileName)) {
        dialog.FileName.clear();
        return;
    }
    m_host.SetStatusText(FullPath(s.resultsFileName));
}

// Writes Text2 to a newly chosen file; Save keeps its own file.
void FileCommands::SaveAs() {
    State& s = *m_state;
    CommonDialog& dialog = s.commonDialog1;
    dialog.FileName.clear();
    dialog.Filter = QString::fromUtf8(texts::kTextFileFilter);
    dialog.FileName = s.dialogs->GetSaveFileName(dialog.FileName, QtFileFilter(dialog.Filter), true);
    if (dialog.FileName.isEmpty()) {
        s.Message(texts::kNotSaved);
        return;
    }
    if (!s.WriteResult(m_host.ResultText(), dialog.FileName)) {
        dialog.FileName.clear();
        return;
    }
    m_host.SetStatusText(FullPath(dialog.FileName));
}

}  // namespace korvane
