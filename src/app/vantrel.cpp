#include "app/vantrel.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include "app/about_exit.h"
#include "app/app_setup.h"
#include "app/common_module.h"
#include "app/qt_run_context.h"
#include "app/result_rows.h"
#include "methods/run_context.h"
#include "platform/twips.h"
#include "plot/plot_window.h"

// Resources of a static library are registered by hand.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace korvane {

namespace {

constexpr double kDesignWidth = 8790;
constexpr double kDesignHeight = 5970;
constexpr double kStatusBarHeight = 390;
constexpr double kToolbarHeight = 420;
constexpr double kStatusPanel1Width = 5580;
constexpr double kStatusPanelWidth = 1440;
constexpr double kProgressBarHeight = 350;
constexpr int kDefaultPointSize = 9;

QRect ToPixels(const TwipsRect& rect) {
    return {TwipsToPixels(rect.left), TwipsToPixels(rect.top), TwipsToPixels(rect.width),
            TwipsToPixels(rect.height)};
}

// Text for a text box: CR LF and a lone CR become one line break. `afterCR` says that the text before
// this piece ended in CR, so a leading LF completes that break.
QString BoxLines(QString text, bool afterCR) {
    if (afterCR && text.startsWith(QLatin1Char('\n'))) {
        text.remove(0, 1);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A monospaced face keeps the right-aligned columns of the result tables in line.
QFont InitialTextFont() {
    const QString preferred = QStringLiteral("Noto Sans Mono CJK SC");
    QFont font = QFontDatabase::families().contains(preferred)
                     ? QFont(preferred)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kDefaultPointSize);
    return font;
}

// Marks a row of Text2 that continues the line of the row before it.
constexpr int kContinuedRow = 1;

// Text2 shows a line longer than Vantrel::kResultRowLength in rows (see result_rows.h). Copying
// gives the lines back as the result text holds them: rows joined, continuation indents left out.
class ResultArea : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor cursor = textCursor();
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        QString text;
        for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
             block = block.next()) {
            if (block.position() > start && block.userState() != kContinuedRow) {
                text += QLatin1Char('\n');
            }
            const int indent = block.userState() == kContinuedRow ? kContinuationIndent : 0;
            const int from = std::max(start - block.position(), indent);
            const int to = std::min(end - block.position(), static_cast<int>(block.text().size()));
            if (to > from) {
                text += block.text().mid(from, to - from);
            }
        }
        auto* data = new QMimeData;
        data->setText(text);
        return data;
    }
};

// The longest line of `text` (LF line breaks), counting `before` characters already in front of it.
qsizetype LongestLine(const QString& text, qsizetype before) {
    qsizetype longest = 0;
    qsizetype lineStart = -before;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0;
         at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        longest = std::max(longest, at - lineStart);
        lineStart = at + 1;
    }
    return std::max(longest, text.size() - lineStart);
}

QPlainTextEdit* CreateTextArea(QWidget* parent, const char* name, bool result = false) {
    QPlainTextEdit* area = result ? new ResultArea(parent) : new QPlainTextEdit(parent);
    area->setObjectName(QString::fromLatin1(name));
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setTabChangesFocus(true);
    area->setFont(InitialTextFont());
    return area;
}

// Submenus of the methods menu: item name, the submenu it sits in, caption.
struct SubmenuEntry {
    const char* name;
    const char* parent;
    const char* caption;
};
constexpr SubmenuEntry kSubmenus[] = {
    {"cIsometryNode", "", "等距节点插值多项式"},
    {"cThreeBatten", "", "三次样条插值"},
    {"cTBRankOne", "cThreeBatten", "用节点处一阶导数表示的样条函数"},
    {"cTBRankTwo", "cThreeBatten", "用节点处二阶导数表示的样条函数"},
};

// Toolbar positions: key (also the tooltip) and picture in the image list; an empty key is a separator.
struct ToolbarButton {
    const char* key;
    int picture;
};
constexpr ToolbarButton kToolbarButtons[] = {
    {"新建", 1}, {"打开", 2}, {"", 0}, {"保存", 3}, {"", 0},     {"剪切", 4},
    {"复制", 5}, {"粘贴", 6}, {"", 0}, {"撤消", 8}, {"恢复", 9},
};

// ImageList1: nine 16 x 16 pictures.
constexpr const char* kImageList1[] = {
    ":/icons/new.svg",   ":/icons/open.svg",   ":/icons/save.svg", ":/icons/cut.svg",  ":/icons/copy.svg",
    ":/icons/paste.svg", ":/icons/delete.svg", ":/icons/undo.svg", ":/icons/redo.svg",
};

}  // namespace

Vantrel::Vantrel(std::span<const MethodEntry> methods, QWidget* parent)
    : QMainWindow(parent), m_layout(DesignLayout()), m_files(*this) {
    InitIconResources();
    setObjectName(QStringLiteral("Vantrel"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()));
    setWindowIcon(QIcon(QStringLiteral(":/icons/korvane.svg")));
    m_closingSequence = [] {
        EndPlotDrawings();
        ShowExitScreen();
        CloseAboutDialog();
    };

    CreateControls();
    CreateMenus(methods);
    CreateToolbar();
    CreateStatusBar();

    resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
    PlaceControls();

    m_text1->setFocus();
    GotFocus(m_text1);
}

Vantrel::~Vantrel() {
    // The plot window draws from this window's plot request.
    if (QWidget* plot = CurrentPlotWindow()) {
        plot->close();
    }
}

void Vantrel::CreateControls() {
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("VantrelClient"));
    setCentralWidget(m_form);
    m_form->installEventFilter(this);

    m_picSplitter = new QWidget(m_form);
    m_picSplitter->setObjectName(QStringLiteral("picSplitter"));
    m_picSplitter->setAutoFillBackground(true);
    QPalette grey = m_picSplitter->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_picSplitter->setPalette(grey);
    m_picSplitter->hide();

    m_text2 = CreateTextArea(m_form, "Text2", true);
    m_text2->setReadOnly(true);
    // Read-only, yet with a caret: the result can be read and selected from the keyboard.
    m_text2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text2->setUndoRedoEnabled(false);
    m_text1 = CreateTextArea(m_form, "Text1");
    setTabOrder(m_text1, m_text2);
    for (QPlainTextEdit* area : {m_text1, m_text2}) {
        area->installEventFilter(this);
    }

    m_progressBar1 = new QProgressBar(m_form);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setTextVisible(false);
    m_progressRect = {0, 4440, 3855, 300};
    m_progressBar1->hide();

    m_imgSplitter = new QWidget(m_form);
    m_imgSplitter->setObjectName(QStringLiteral("imgSplitter"));
    m_imgSplitter->setCursor(Qt::SizeHorCursor);
    m_imgSplitter->installEventFilter(this);
}

QAction* Vantrel::AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                          std::function<void()> command) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        m_accelerators.append(shortcut);
    }
    if (command) {
        connect(item, &QAction::triggered, this, std::move(command));
    }
    return item;
}

void Vantrel::CreateMenus(std::span<const MethodEntry> methods) {
    QMenuBar* bar = menuBar();
    auto addMenu = [bar](const char* name, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };

    QMenu* mnuFile = addMenu("mnuFile", QStringLiteral("文件(&F)"));
    AddItem(mnuFile, "FileNew", QStringLiteral("新建"), QKeySequence(Qt::CTRL | Qt::Key_N),
            [this] { m_files.New(); });
    AddItem(mnuFile, "FileOpen", QStringLiteral("打开"), QKeySequence(Qt::CTRL | Qt::Key_O),
            [this] { m_files.Open(); });
    AddItem(mnuFile, "FileSave", QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
            [this] { m_files.Save(); });
    AddItem(mnuFile, "FileSaveAs", QStringLiteral("另存为"), {}, [this] { m_files.SaveAs(); });
    AddItem(mnuFile, "File", QStringLiteral("退出"), {}, [this] { close(); });

    QMenu* mnuEdit = addMenu("mnuEdit", QStringLiteral("编辑(&E)"));
    AddItem(mnuEdit, "EditSelectAll", QStringLiteral("全选(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A),
            [this] { SelectAllInput(); });
    AddItem(mnuEdit, "EditUndo", QStringLiteral("撤消"), {}, {})->setVisible(false);
    AddItem(mnuEdit, "EditRecall", QStringLiteral("还原"), {}, {})->setVisible(false);
    AddItem(mnuEdit, "EditCut", QStringLiteral("剪切"), QKeySequence(Qt::CTRL | Qt::Key_X),
            [this] { CutSelection(); });
    AddItem(mnuEdit, "EditCopy", QStringLiteral("复制"), QKeySequence(Qt::CTRL | Qt::Key_C),
            [this] { CopySelection(); });
    AddItem(mnuEdit, "EditPaste", QStringLiteral("粘贴"), QKeySequence(Qt::CTRL | Qt::Key_V),
            [this] { PasteClipboard(); });
    AddItem(mnuEdit, "EditDelete", QStringLiteral("删除(&L)"), QKeySequence(Qt::Key_Delete),
            [this] { DeleteInput(); });

    // Undo and redo of typing in Text1: window accelerators outside the menu, whose items stay hidden.
    for (const auto& [name, keys, command] :
         {std::tuple{"undoInput", QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)},
                     &Vantrel::UndoInput},
          std::tuple{"redoInput",
                     QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                     &Vantrel::RedoInput}}) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        m_accelerators.append(keys);
        connect(action, &QAction::triggered, this, command);
        addAction(action);
    }

    QMenu* mnuShow = addMenu("mnuShow", QStringLiteral("显示设置(&V)"));
    AddItem(mnuShow, "ShowStyle", QStringLiteral("字体"), {}, [this] { ShowStyle(); });
    AddItem(mnuShow, "ShowBackcolor", QStringLiteral("背景"), {}, [this] { ShowBackcolor(); });
    AddItem(mnuShow, "ShowDefault", QStringLiteral("默认"), {}, [this] { ShowDefault(); });
    AddItem(mnuShow, "mnuShowPicture", QStringLiteral("散点图颜色"), {}, [this] { ShowPlotColour(); });

    m_mnuCalculate = addMenu("mnuCalculate", QStringLiteral("插值法(&C)"));
    connect(m_mnuCalculate, &QMenu::aboutToShow, this, &Vantrel::EnableMethodEntries);
    QHash<QString, QMenu*> submenus;
    std::function<QMenu*(const QString&)> submenuFor = [&](const QString& name) -> QMenu* {
        if (name.isEmpty()) {
            return m_mnuCalculate;
        }
        if (QMenu* known = submenus.value(name)) {
            return known;
        }
        for (const SubmenuEntry& entry : kSubmenus) {
            if (name != QLatin1String(entry.name)) {
                continue;
            }
            QMenu* menu =
                submenuFor(QString::fromLatin1(entry.parent))->addMenu(QString::fromUtf8(entry.caption));
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            submenus.insert(name, menu);
            return menu;
        }
        return m_mnuCalculate;
    };
    for (const MethodEntry& method : methods) {
        QMenu* menu = submenuFor(FromUtf8(method.submenu));
        QAction* item = menu->addAction(FromUtf8(method.caption));
        item->setObjectName(FromUtf8(method.itemName));
        const MethodEntry* entry = &method;
        connect(item, &QAction::triggered, this, [this, entry] { RunMethod(*entry); });
    }
    m_methodEntries = m_mnuCalculate->actions();

    QMenu* mnuHelp = addMenu("mnuHelp", QStringLiteral("帮助(&H)"));
    AddItem(mnuHelp, "mnuHelpFile", QStringLiteral("帮助文件"), {},
            [this] { ShowHelpFile(this, QStringLiteral("VantrelHelp.CHM")); });
    AddItem(mnuHelp, "mnuAbout", QStringLiteral("关于"), {}, [this] { ShowAboutDialog(this); });
}

void Vantrel::CreateToolbar() {
    m_toolbar1 = new QToolBar(m_form);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setMovable(false);
    m_toolbar1->setFloatable(false);
    m_toolbar1->setIconSize(QSize(16, 16));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolbarButton& button : kToolbarButtons) {
        if (button.picture == 0) {
            m_toolbar1->addSeparator();
            continue;
        }
        const QString key = QString::fromUtf8(button.key);
        QAction* action =
            m_toolbar1->addAction(QIcon(QString::fromLatin1(kImageList1[button.picture - 1])), key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(key);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1ButtonClick(key); });
        if (button.picture == 8 || button.picture == 9) {
            // Undo and redo are offered only when there is something to undo or redo.
            action->setEnabled(false);
            connect(m_text1,
                    button.picture == 8 ? &QPlainTextEdit::undoAvailable : &QPlainTextEdit::redoAvailable,
                    action, &QAction::setEnabled);
        }
    }
}

void Vantrel::CreateStatusBar() {
    m_statusBar1 = new QStatusBar(m_form);
    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(m_statusBar1);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panel->setMinimumWidth(TwipsToPixels(kStatusPanelWidth));
        m_statusPanels[i] = panel;
    }
    m_statusPanels[0]->setText(QStringLiteral("状态"));
    m_statusPanels[0]->resize(TwipsToPixels(kStatusPanel1Width), m_statusPanels[0]->height());
    m_statusBar1->addWidget(m_statusPanels[0], 1);
    m_statusBar1->addPermanentWidget(m_statusPanels[1]);
    m_statusBar1->addPermanentWidget(m_statusPanels[2]);

    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &Vantrel::UpdateClock);
    m_clock->start(1000);
    UpdateClock();
}

void Vantrel::UpdateClock() {
    const QLocale locale = ProgramLocale();
    m_statusPanels[1]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    m_statusPanels[2]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

QString Vantrel::StatusText() const {
    return m_statusPanels[0]->text();
}

void Vantrel::SetStatusText(const QString& text) {
    m_statusPanels[0]->setText(text);
}

void Vantrel::GotFocus(QWidget* control) {
    if (control == m_lastFocused) {
        return;
    }
    m_lastFocused = control;
    SetStatusText(control == m_text1 ? QStringLiteral("函数表输入区(可编辑)")
                                     : QStringLiteral("结果显示区(不可编辑)"));
}

// The methods menu enables its ten entries only when Text1 holds more than spaces.
void Vantrel::EnableMethodEntries() {
    const QString text = m_text1->toPlainText();
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    const bool flag = last > first;
    for (QAction* entry : m_methodEntries) {
        entry->setEnabled(flag);
    }
}

double Vantrel::OuterWidthTwips() const {
    return PixelsToTwips(frameGeometry().width());
}

double Vantrel::OuterHeightTwips() const {
    return PixelsToTwips(frameGeometry().height());
}

double Vantrel::ScaleHeightTwips() const {
    return PixelsToTwips(m_form->height());
}

void Vantrel::SizeControls(double& x) {
    korvane::SizeControls(x, OuterWidthTwips(), m_layout);
    PlaceControls();
}

void Vantrel::ApplyLayout() {
    ApplyWindowRule(m_layout, OuterWidthTwips(), ScaleHeightTwips(), kStatusBarHeight, kToolbarHeight);
    PlaceControls();
}

void Vantrel::PlaceControls() {
    const int formWidth = m_form->width();
    const int formHeight = m_form->height();
    m_toolbar1->setGeometry(0, 0, formWidth, TwipsToPixels(kToolbarHeight));
    const int statusHeight = TwipsToPixels(kStatusBarHeight);
    // A window narrower than the panels cuts the bar at its right edge instead of overlapping them.
    const int statusWidth = std::max(formWidth, m_statusBar1->minimumSizeHint().width());
    m_statusBar1->setGeometry(0, formHeight - statusHeight, statusWidth, statusHeight);
    m_text1->setGeometry(ToPixels(m_layout.text1));
    m_text2->setGeometry(ToPixels(m_layout.text2));
    m_imgSplitter->setGeometry(ToPixels(m_layout.imgSplitter));
    m_picSplitter->setGeometry(ToPixels(m_layout.picSplitter));
    m_picSplitter->setVisible(m_layout.picSplitterVisible);
    if (m_layout.picSplitterVisible) {
        m_picSplitter->raise();
    }
    m_progressBar1->setGeometry(ToPixels(m_progressRect));
}

void Vantrel::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized()) {
        return;
    }
    const double width = OuterWidthTwips();
    const double height = OuterHeightTwips();
    const double wantedWidth = CorrectedWindowSize(width);
    const double wantedHeight = CorrectedWindowSize(height);
    if (wantedWidth != width || wantedHeight != height) {
        const QSize frame = frameGeometry().size() - size();
        resize(TwipsToPixels(wantedWidth) - frame.width(), TwipsToPixels(wantedHeight) - frame.height());
    }
}

void Vantrel::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placedOnScreen) {
        return;
    }
    m_placedOnScreen = true;
    // The design size is the outer size, frame included.
    const QSize frame = frameGeometry().size() - size();
    resize(TwipsToPixels(kDesignWidth) - frame.width(), TwipsToPixels(kDesignHeight) - frame.height());
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Vantrel::closeEvent(QCloseEvent* event) {
    if (m_closingSequence) {
        m_closingSequence();
    }
    event->accept();
}

bool Vantrel::HandleSplitterMouse(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            BeginSplitterDrag(m_layout);
            break;
        case QEvent::MouseMove:
            MoveSplitterDrag(m_layout, PixelsToTwips(static_cast<QMouseEvent*>(event)->position().x()),
                             OuterWidthTwips());
            break;
        case QEvent::MouseButtonRelease:
            EndSplitterDrag(m_layout, OuterWidthTwips());
            break;
        default:
            return false;
    }
    PlaceControls();
    return true;
}

bool Vantrel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::Resize) {
        ApplyLayout();
        return false;
    }
    if (watched == m_imgSplitter) {
        return HandleSplitterMouse(event);
    }
    if (watched == m_text1 || watched == m_text2) {
        if (event->type() == QEvent::FocusIn) {
            GotFocus(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::ShortcutOverride) {
            // The window's accelerators take their keys before the text box sees them.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (m_accelerators.contains(QKeySequence(key->keyCombination()))) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString Vantrel::InputText() const {
    return QString::fromStdString(InputTextUtf8());
}

std::string Vantrel::InputTextUtf8() const {
    return m_text1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

void Vantrel::SetInputText(const QString& text) {
    m_text1->setPlainText(BoxLines(text, false));
    m_inputEndsInCR = text.endsWith(QLatin1Char('\r'));
}

void Vantrel::AppendInputText(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QTextCursor end(m_text1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(BoxLines(text, m_inputEndsInCR));
    m_inputEndsInCR = text.endsWith(QLatin1Char('\r'));
}

void Vantrel::SetResultText(std::string text) {
    ReplaceResult(std::move(text));
    ShowResult();
}

void Vantrel::ReplaceResult(std::string text) {
    m_result = std::move(text);
    m_resultReplaced = true;
}

void Vantrel::AppendResult(std::string_view text) {
    m_result.append(text);
}

void Vantrel::ShowResult() {
    if (!m_resultReplaced && m_shownResultSize < m_result.size()) {
        const bool afterCR = m_shownResultSize > 0 && m_result[m_shownResultSize - 1] == '\r';
        const QString piece =
            BoxLines(FromUtf8(std::string_view(m_result).substr(m_shownResultSize)), afterCR);
        const QTextBlock last = m_text2->document()->lastBlock();
        if (last.userState() != kContinuedRow && LongestLine(piece, last.length() - 1) <= kResultRowLength) {
            QTextCursor end(m_text2->document());
            end.movePosition(QTextCursor::End);
            end.insertText(piece);
            m_shownResultSize = m_result.size();
            return;
        }
        m_resultReplaced = true;
    }
    if (m_resultReplaced || m_shownResultSize > m_result.size()) {
        QList<int> continued;
        m_text2->setPlainText(ResultRows(BoxLines(FromUtf8(m_result), false), kResultRowLength, continued));
        for (int row : continued) {
            m_text2->document()->findBlockByNumber(row).setUserState(kContinuedRow);
        }
        m_resultReplaced = false;
    }
    m_shownResultSize = m_result.size();
}

void Vantrel::ShowLoadProgress(int maximum) {
    m_progressBar1->setRange(0, maximum);
    m_progressBar1->setValue(0);
    const double statusTop = ScaleHeightTwips() - kStatusBarHeight;
    m_progressRect = {m_layout.text1.left, statusTop - kProgressBarHeight, m_layout.text1.width,
                      kProgressBarHeight};
    m_layout.text1.height -= kProgressBarHeight;
    PlaceControls();
    m_progressBar1->show();
    m_progressBar1->raise();
}

void Vantrel::SetLoadProgress(int value) {
    m_progressBar1->setValue(value);
}

void Vantrel::HideLoadProgress() {
    m_progressBar1->setValue(0);
    m_progressBar1->hide();
    m_layout.text1.height += kProgressBarHeight;
    PlaceControls();
}

void Vantrel::RunMethod(const MethodEntry& method) {
    if (m_running || method.run == nullptr) {
        return;
    }
    m_running = true;
    QtRunContext run(*this);
    try {
        method.run(run);
    } catch (const std::exception& failure) {
        ShowResult();
        QMessageBox::critical(this, windowTitle(), QString::fromLocal8Bit(failure.what()));
    } catch (...) {
    }
    ShowResult();
    m_running = false;
}

}  // namespace korvane
