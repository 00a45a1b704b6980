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

// One row of the menu bar, in order: a menu, then its items and the window accelerators that go
// with it. An item's or an accelerator's control name is also the name of its command.
struct MenuRow {
    enum class Kind {
        Menu,         // a menu of the menu bar
        Item,         // an item of the last menu
        HiddenItem,   // an item that is not shown and has no command
        Accelerator,  // keys of the window outside the menus
    };
    Kind kind;
    const char* name;
    const char* caption;
    QList<QKeySequence> shortcuts;
};
std::span<const MenuRow> MenuTable();

// The toolbar's positions, left to right: the key (also the tooltip) and the picture's position in
// ImageList1; a position without a key is a separator.
struct ToolbarPosition {
    const char* key;
    int picture;
};
std::span<const ToolbarPosition> ToolbarPositions();

// The picture of ImageList1 at a position counted from 1.
QString ImageList1(int picture);

// The command a toolbar button's key selects; the empty name for a key that selects none.
QString ToolbarCommand(const QString& key);

// The commands by name, and the one way they are started.
class CommandRunner {
  public:
    // Failure messages are parented to `dialogParent`.
    explicit CommandRunner(QWidget* dialogParent) : m_dialogParent(dialogParent) {}

    void Bind(const QString& name, std::function<void()> command);
    bool Has(const QString& name) const { return m_commands.contains(name); }

    // Runs the named command; an unknown name does nothing. A failure escaping the command ends it
    // with a message, and the program goes on.
    void Run(const QString& name) const;

  private:
    QWidget* m_dialogParent;
    QHash<QString, std::function<void()>> m_commands;
};

// Shows what ends a command that failed with the exception being handled (call from a catch block).
void ShowCommandFailure(QWidget* parent);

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
QHash<QString, QAction*> BuildToolbar(QToolBar& toolbar, std::function<void(const QString& key)> buttonClick);

}  // namespace korvane
