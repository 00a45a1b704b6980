#pragma once
// The program's plugins: modules in lib/korvane/ beside its bin folder (as installed and in the build
// tree), each loaded when it is first wanted so that the start-up does without what it needs.

#include <QFunctionPointer>
#include <QString>
#include <memory>

class QLibrary;

namespace korvane::platform {

// The path of the plugin file `fileName` (korvane-NAME.so) for the running executable.
QString PluginPath(const QString& fileName);

// One plugin, loaded on the first request for one of its entry points and never unloaded (what it
// made may outlive this object). For the GUI thread; a failed load is tried again next time.
class LazyPlugin {
  public:
    explicit LazyPlugin(const QString& fileName);
    LazyPlugin(const LazyPlugin&) = delete;
    LazyPlugin& operator=(const LazyPlugin&) = delete;
    ~LazyPlugin();

    // The entry point `symbol`; nothing, with the reason in *error, when the plugin cannot be loaded
    // or lacks it.
    QFunctionPointer Function(const char* symbol, QString* error);

    // Loads the plugin from `path` instead (another build of it, or a missing file), from the next
    // request on.
    void UsePath(const QString& path);
    const QString& Path() const { return m_path; }

  private:
    QString m_path;
    std::unique_ptr<QLibrary> m_library;
};

}  // namespace korvane::platform
