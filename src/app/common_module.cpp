// CommonModule: the help file, the web pages and the exit tune.

#include "app/common_module.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

#include "app/maker_info.h"
#include "app/program_folder.h"
#include "app/web_url_form.h"
#include "platform/media_control.h"
#include "platform/shell_open.h"
#include "shell/application_title.h"
#include "shell/message_box.h"
#include "shell/shell_texts.h"

namespace korvane {

// The shell opens the help viewer on the file in the program's Help folder. Where no viewer is
// installed the user is told which package provides one; nothing else is checked.
void ShowHelpFile(QWidget* owner, const QString& fileName) {
    const QString program = QStringLiteral("hh.exe");
    const QString folder = ProgramFolder(QStringLiteral("Help")) + QStringLiteral("/");
    const platform::ShellResult result =
        platform::ShellExecute(QStringLiteral("open"), program, fileName, folder, platform::kShowNormal);
    if (result == platform::ShellResult::NoProgram) {
        ShowMessageBox(owner, QString::fromUtf8(texts::kNoHelpViewer).arg(platform::StandInPackage(program)),
                       ApplicationTitle(), MessageButtons::Ok, MessageIcon::Information);
    }
}

// Only blanks count as an empty address; the maker's first page stands in for one.
QString TargetUrlFor(const QString& address) {
    const bool blank = std::all_of(address.begin(), address.end(), [](QChar c) { return c == u' '; });
    return blank ? kMakerWebPages[0] : address;
}

void OpenWebPage(const QString& address) {
    FrmWebUrl form(TargetUrlFor(address));
    form.show();
    form.Form_Activate();
    form.hide();
}

bool PlayTune(const QString& file, const QString& alias) {
    StopTune(alias);
    if (platform::SendMediaCommand(QStringLiteral("open ") + file + QStringLiteral(" alias ") + alias) != 0) {
        return false;
    }
    return platform::SendMediaCommand(QStringLiteral("play ") + alias + QStringLiteral(" from 0")) == 0;
}

void StopTune(const QString& alias) {
    platform::SendMediaCommand(QStringLiteral("stop ") + alias);
    platform::SendMediaCommand(QStringLiteral("close ") + alias);
}

}  // namespace korvane
