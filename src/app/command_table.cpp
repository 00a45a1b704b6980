#include "app/command_table.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <exception>
#include <new>

#include "app/analysis_window_texts.h"
#include "app/app_setup.h"
#include "shell/application_title.h"
#include "shell/message_box.h"
#include "shell/shell_texts.h"

namespace korvane {

namespace {

// One row of the menu bar, in order: a menu, then its items and the window accelerators that go
// with it. An item's or an accelerator's control name is also the name of its command.
struct MenuRow {
    enum class Kind {
        Menu,         // a menu of the menu bar
        Item,         // an item of the last menu
        // Its control still exists under its name, but BuildMenus leaves it unconnected.
        HiddenItem,   // an item that is not shown and has no command
        Accelerator,  // keys of the window outside the menus
    };
    Kind kind = Kind::Menu;
    const char* name = nullptr;
    const char* caption = nullptr;
    QList<QKeySequence> shortcuts;
};

// The toolbar's positions, left to right: the key (also the tooltip) and the picture's position in
// ImageList1; a position without a key is a separator.
struct ToolbarPosition {
    const char* key;
    // Counted from 1, as ImageList1 expects; 0 marks the separator.
    int picture;
};

using Kind = MenuRow::Kind;

QKeySequence Keys(QKeyCombination keys) {
    return QKeySequence(keys);
}

constexpr ToolbarPosition kToolbarPositions[] = {
    {"新建", 1}, {"打开", 2}, {"", 0}, {"保存", 3}, {"", 0},     {"剪切", 4},
    {"复制", 5}, {"粘贴", 6}, {"", 0}, {"撤消", 8}, {"恢复", 9},
};

constexpr const char* kImageList1[] = {
    "new", "open", "save", "cut", "copy", "paste", "delete", "undo", "redo",
};

// The keys the toolbar's ButtonClick compares, in order, and the commands they select. "另存为" has
// no button of its own.
constexpr struct {
    const char* key;
    // Undo and redo select undoInput and redoInput, the same commands as the window accelerators,
    // not the hidden EditUndo and EditRecall items.
    const char* command;
} kToolbarKeys[] = {
    {"新建", "FileNew"},      {"打开", "FileOpen"},  {"保存", "FileSave"},
    {"另存为", "FileSaveAs"}, {"剪切", "EditCut"},   {"复制", "EditCopy"},
    {"粘贴", "EditPaste"},    {"撤消", "undoInput"}, {"恢复", "redoInput"},
};

// Submenus of the methods menu: item name, the submenu it sits in, caption.
constexpr struct {
    const char* name;
    // An empty parent puts the submenu directly in the methods menu. Following the parents must
    // end at an empty one, because BuildMethodsMenu walks this chain recursively.
    const char* parent;
    const char* caption;
} kMethodSubmenus[] = {
    {"cIsometryNode", "", "等距节点插值多项式"},
    {"cThreeBatten", "", "三次样条插值"},
    {"cTBRankOne", "cThreeBatten", "用节点处一阶导数表示的样条函数"},
    {"cTBRankTwo", "cThreeBatten", "用节点处二阶导数表示的样条函数"},
};

std::span<const MenuRow> MenuTable() {
    static const MenuRow rows[] = {
        {Kind::Menu, "mnuFile", "文件(&F)", {}},
        {Kind::Item, "FileNew", "新建", {Keys(Qt::CTRL | Qt::Key_N)}},
        {Kind::Item, "FileOpen", "打开", {Keys(Qt::CTRL | Qt::Key_O)}},
        {Kind::Item, "FileSave", "保存", {Keys(Qt::CTRL | Qt::Key_S)}},
        {Kind::Item, "FileSaveAs", "另存为", {}},
        {Kind::Item, "File", "退出", {}},
        {Kind::Menu, "mnuEdit", "编辑(&E)", {}},
        {Kind::Item, "EditSelectAll", "全选(&A)", {Keys(Qt::CTRL | Qt::Key_A)}},
        {Kind::HiddenItem, "EditUndo", "撤消", {}},
        {Kind::HiddenItem, "EditRecall", "还原", {}},
        {Kind::Item, "EditCut", "剪切", {Keys(Qt::CTRL | Qt::Key_X)}},
        {Kind::Item, "EditCopy", "复制", {Keys(Qt::CTRL | Qt::Key_C)}},
        {Kind::Item, "EditPaste", "粘贴", {Keys(Qt::CTRL | Qt::Key_V)}},
        {Kind::Item, "EditDelete", "删除(&L)", {Keys(Qt::Key_Delete)}},
        // Undo and redo of typing in Text1: window accelerators, since their menu items stay hidden.
        {Kind::Accelerator, "undoInput", "", {Keys(Qt::CTRL | Qt::Key_Z)}},
        {Kind::Accelerator,
         "redoInput",
         "",
         {Keys(Qt::CTRL | Qt::Key_Y), Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {Kind::Menu, "mnuShow", "显示设置(&V)", {}},
        {Kind::Item, "ShowStyle", "字体", {}},
        {Kind::Item, "ShowBackcolor", "背景", {}},
        {Kind::Item, "ShowDefault", "默认", {}},
        {Kind::Item, "mnuShowPicture", "散点图颜色", {}},
        // Its items come from the method registry.
        {Kind::Menu, "mnuCalculate", "插值法(&C)", {}},
        // Enabled while there is a result to examine.
        {Kind::Menu, "mnuAnalysis", texts::kAnalysisMenu.data(), {}},
        {Kind::Item, "mnuAnalyseAt", texts::kAnalyseAtItem.data(), {}},
        {Kind::Item, "mnuAnalyseIntegral", texts::kAnalyseIntegralItem.data(), {}},
        {Kind::Item, "mnuAnalyseResiduals", texts::kAnalyseResidualsItem.data(), {}},
        {Kind::Menu, "mnuHelp", "帮助(&H)", {}},
        {Kind::Item, "mnuHelpFile", "帮助文件", {}},
        {Kind::Item, "mnuAbout", "关于", {}},
    };
    return rows;
}

QString ImageList1(int picture) {
    // Picture 8 reads element 7, the undo icon. The argument must lie between 1 and the length of
    // the list, as nothing is checked here.
    return QString::fromLatin1(kImageList1[picture - 1]);
}

}  // namespace

QString ToolbarCommand(const QString& key) {
    for (const auto& entry : kToolbarKeys) {
        if (key == QString::fromUtf8(entry.key)) {
            return QString::fromLatin1(entry.command);
        }
    }
    return {};
}

void CommandRunner::Bind(const QString& name, const std::function<void()>& command) {
    m_commands.insert(name, command);
}

void CommandRunner::Run(const QString& name) const {
    const auto command = m_commands.constFind(name);
    if (command == m_commands.cend()) {
        return;
    }
    RunReportingFailure(m_dialogParent, *command);
}

// The message is shown once the exception is gone, so that a shortage of memory has what it
// released back.
void RunReportingFailure(QWidget* parent, const std::function<void()>& command,
                         const std::function<void()>& beforeMessage) {
    std::string_view text;
    try {
        command();
        return;
    } catch (const std::bad_alloc&) {
        text = texts::kOutOfMemory;
    } catch (...) {
        text = texts::kUnexpectedFailure;
    }
    if (beforeMessage) beforeMessage();
    ShowMessageBox(parent, QString::fromUtf8(text), ApplicationTitle(), MessageButtons::Ok,
                   MessageIcon::Critical);
}

BuiltMenus BuildMenus(QMainWindow& window, const CommandRunner& runner) {
    BuiltMenus built;
    QMenu* menu = nullptr;
    for (const MenuRow& row : MenuTable()) {
        const QString name = QString::fromLatin1(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        // Collected before the switch, so the rows that leave it early with continue are covered
        // too.
        built.accelerators.append(row.shortcuts);
        QAction* action = nullptr;
        switch (row.kind) {
            case Kind::Menu:
                menu = window.menuBar()->addMenu(caption);
                menu->setObjectName(name);
                // The menu and its entry in the menu bar are separate objects; both carry the name
                // so that either can be found by it.
                menu->menuAction()->setObjectName(name);
                built.menus.insert(name, menu);
                continue;
            case Kind::HiddenItem: {
                QAction* hidden = menu->addAction(caption);
                hidden->setObjectName(name);
                hidden->setVisible(false);
                continue;
            }
            case Kind::Item:
                action = menu->addAction(caption);
                break;
            case Kind::Accelerator:
                action = new QAction(&window);
                // An action outside the menus needs a widget to belong to before its shortcuts
                // work; adding it to the window provides that.
                window.addAction(action);
                break;
        }
        action->setObjectName(name);
        action->setShortcuts(row.shortcuts);
        // The name is captured by value because it is a local of this loop pass, the runner by
        // reference. With the window as context, the connection ends when the window is destroyed.
        QObject::connect(action, &QAction::triggered, &window, [&runner, name] { runner.Run(name); });
    }
    return built;
}

void BuildMethodsMenu(QMenu& menu, std::span<const MethodEntry> methods, const CommandRunner& runner) {
    QHash<QString, QMenu*> submenus;
    std::function<QMenu*(const QString&)> submenuFor = [&](const QString& name) -> QMenu* {
        if (name.isEmpty()) {
            return &menu;
        }
        if (QMenu* known = submenus.value(name)) {
            return known;
        }
        for (const auto& entry : kMethodSubmenus) {
            if (name != QLatin1String(entry.name)) {
                continue;
            }
            QMenu* submenu =
                submenuFor(QString::fromLatin1(entry.parent))->addMenu(QString::fromUtf8(entry.caption));
            submenu->setObjectName(name);
            submenu->menuAction()->setObjectName(name);
            submenus.insert(name, submenu);
            return submenu;
        }
        return &menu;
    };
    for (const MethodEntry& method : methods) {
        const QString name = QString::fromUtf8(method.itemName);
        QAction* item =
            submenuFor(QString::fromUtf8(method.submenu))->addAction(QString::fromUtf8(method.caption));
        item->setObjectName(name);
        QObject::connect(item, &QAction::triggered, &menu, [&runner, name] { runner.Run(name); });
    }
}

QHash<QString, QAction*> BuildToolbar(QToolBar& toolbar,
                                      const std::function<void(const QString& key)>& buttonClick) {
    QHash<QString, QAction*> buttons;
    for (const ToolbarPosition& position : kToolbarPositions) {
        if (position.picture == 0) {
            toolbar.addSeparator();
            continue;
        }
        const QString key = QString::fromUtf8(position.key);
        QAction* action = toolbar.addAction(ResourceIcon(ImageList1(position.picture)), key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(key);
        QObject::connect(action, &QAction::triggered, &toolbar, [buttonClick, key] { buttonClick(key); });
        buttons.insert(key, action);
    }
    return buttons;
}

}  // namespace korvane
