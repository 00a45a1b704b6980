#include "app/process_setup.h"

#include <QSettings>

#include "text/files.h"
#include "text/large_buffers.h"

namespace korvane {

namespace {

// A folder in which no file can be made or found, even by the superuser.
constexpr char kNoFolder[] = "/dev/null";

}  // namespace

void SetUpProcess() {
    text::IgnoreFileSizeSignal();
    ReturnLargeBuffersToTheSystem();
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, scope, QString::fromLatin1(kNoFolder));
        }
    }
}

}  // namespace korvane
