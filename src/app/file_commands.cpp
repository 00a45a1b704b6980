// Placeholder until the text-file work lands.

#include "app/file_commands.h"

namespace korvane {

struct FileCommands::State {};

FileCommands::FileCommands(FileHost& host) : m_host(host), m_state(std::make_unique<State>()) {}
FileCommands::~FileCommands() = default;

void FileCommands::New() {
    m_host.SetInputText({});
    m_host.SetResultText({});
    m_host.SetStatusText(QStringLiteral("状态"));
}
void FileCommands::Open() {}
void FileCommands::Save() {}
void FileCommands::SaveAs() {}

}  // namespace korvane
