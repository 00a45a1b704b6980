/*
 * Hands file work to the text layer, with paths encoded as the platform's file names.
 */
#include "app/text_file_io.h"

#include <QFile>
#include <algorithm>

namespace korvane {

// A negative limit counts as 0; cast directly, -1 would become the largest size_t.
ReadFileResult ReadFileBytes(const QString& path, std::int64_t limit) {
    return text::ReadFile(QFile::encodeName(path).toStdString(),
                          static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
}

bool WriteFileAtomically(const QString& path, std::string_view bytes) {
    return text::WriteFile(QFile::encodeName(path).toStdString(), bytes).Ok();
}

}  // namespace korvane
