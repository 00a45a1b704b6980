#include "platform/plugin_library.h"

#include <QFileInfo>
#include <QLibrary>

namespace korvane::platform {

// The executable's own folder, known with or without an application object.
QString PluginPath(const QString& fileName) {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
           QStringLiteral("/" KORVANE_PLUGIN_FROM_BIN "/") + fileName;
}

LazyPlugin::LazyPlugin(const QString& fileName) : m_path(PluginPath(fileName)) {}

// A QLibrary leaves its library loaded when it goes, unless told to unload it.
LazyPlugin::~LazyPlugin() = default;

QFunctionPointer LazyPlugin::Function(const char* symbol, QString* error) {
    if (!m_library) {
        auto library = std::make_unique<QLibrary>(m_path);
        if (!library->load()) {
            *error = library->errorString();
            return nullptr;
        }
        m_library = std::move(library);
    }
    const QFunctionPointer function = m_library->resolve(symbol);
    // QLibrary says no more than "Unknown error" here.
    if (function == nullptr) *error = m_path + QStringLiteral(" has no entry point ") + QLatin1String(symbol);
    return function;
}

void LazyPlugin::UsePath(const QString& path) {
    m_library.reset();
    m_path = path;
}

}  // namespace korvane::platform
