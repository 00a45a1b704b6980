#pragma once
// The shell's command table: every menu, menu item, window accelerator and toolbar button, each
// item naming the command it starts. The main window binds the names to its commands and one
// runner starts them, so a menu item and the toolbar button of the same command do the same thing
// and a failure escaping any of them is shown the same way.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <span>

#include "methods/registry.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace korvane {

// The command a toolbar button's key selects; the empty name for a key that selects none.
QString ToolbarCommand(const QString& key);

// The commands by name, and the one way they are started.
class CommandRunner {
  public:
    // Failure messages are parented to `dialogParent`.
    explicit CommandRunner(QWidget* dialogParent) : m_dialogParent(dialogParent) {}

    // Binds `name` to `command`, in place of any command bound to it before.
    void Bind(const QString& name, const std::function<void()>& command);

    // Runs the named command; an unknown name does nothing. A failure escaping the command ends it
    // with a message, and the program goes on.
    void Run(const QString& name) const;

  private:
    QWidget* m_dialogParent;
    QHash<QString, std::function<void()>> m_commands;
};

// The one failure path of the commands and the method runs: runs `command`; a failure escaping it
// ends it, `beforeMessage` (when given) runs, and the user is told over `parent` that the command
// did not finish, out of memory or for an unexpected reason. The program goes on.
void RunReportingFailure(QWidget* parent, const std::function<void()>& command,
                         const std::function<void()>& beforeMessage = {});

// The menus of the table in the window's menu bar and its accelerators on the window, each item
// and accelerator connected to `runner` by its name. Returns the menus by name.
struct BuiltMenus {
    QHash<QString, QMenu*> menus;
    QList<QKeySequence> accelerators;  // every shortcut of the table
};
BuiltMenus BuildMenus(QMainWindow& window, const CommandRunner& runner);

// The methods menu's items and submenus for `methods`, each item connected to `runner` by its name.
void BuildMethodsMenu(QMenu& menu, std::span<const MethodEntry> methods, const CommandRunner& runner);

// The toolbar's buttons, each calling `buttonClick` with its key. Returns the buttons by key.
QHash<QString, QAction*> BuildToolbar(QToolBar& toolbar,
                                      const std::function<void(const QString& key)>& buttonClick);

}  // namespace korvane
