/*
 * Builds the main window and keeps its controls in place without a Qt layout. Their positions live
 * in m_layout in twips; a resize of the central widget, a splitter drag or the load bar changes
 * them, and PlaceControls then turns them into pixels. Event filters on the form, the text areas
 * and the splitter handle drive the layout, the status text and the accelerators. Loading with a
 * progress bar runs from ShowLoadProgress through AppendInputText and SetLoadProgress to
 * HideLoadProgress, which puts the gathered text into Text1.
 */
#include "app/vantrel.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include "app/about_exit.h"
#include "app/app_setup.h"
#include "platform/twips.h"
#include "plot/plot_window.h"
#include "shell/application_title.h"
#include "shell/shell_texts.h"

// Resources of a static library are registered by hand.
static void InitIconResources() {
    // Q_INIT_RESOURCE declares an external function, so it must be used outside any namespace;
    // inside korvane it would not link.
    Q_INIT_RESOURCE(icons);
}

namespace korvane {

namespace {

// All in twips, the unit of m_layout; a length becomes pixels only on its way to a widget.
constexpr double kDesignWidth = 8790;
constexpr double kDesignHeight = 5970;
constexpr double kStatusBarHeight = 390;
constexpr double kToolbarHeight = 420;
constexpr double kStatusPanel1Width = 5580;
constexpr double kStatusPanelWidth = 1440;
constexpr double kProgressBarHeight = 350;

QRect ToPixels(const TwipsRect& rect) {
    return {TwipsToPixels(rect.left), TwipsToPixels(rect.top), TwipsToPixels(rect.width),
            TwipsToPixels(rect.height)};
}

// A monospaced face keeps the right-aligned columns of the result tables in line.
QFont InitialTextFont() {
    const QString preferred = QStringLiteral("Noto Sans Mono CJK SC");
    // Asked of the face itself, whose engine the text areas take next: listing the families of the
    // database would cost as much again at start.
    QFont font(preferred);
    font.setPointSize(Vantrel::kDefaultPointSize);
    // QFontInfo tells which face was really matched. Where the preferred one is not installed, Qt
    // substitutes another, the names differ and the system's fixed font is taken instead, with the
    // point size set again because it brings its own.
    if (QFontInfo(font).family() == preferred) return font;
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(Vantrel::kDefaultPointSize);
    return font;
}

// What both text areas share: their name, no wrapping, both scroll bars, Tab moves the focus, the font.
void SetUpTextArea(QPlainTextEdit* area, const char* name, const QFont& font) {
    area->setObjectName(QString::fromLatin1(name));
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setTabChangesFocus(true);
    area->setFont(font);
}

}  // namespace

// The order matters: the toolbar, the status bar and the undo connections need m_form and m_text1
// from CreateControls, and PlaceControls touches every control, so it comes after all the Create
// calls.
Vantrel::Vantrel(std::span<const MethodEntry> methods, QWidget* parent)
    : QMainWindow(parent), m_layout(DesignLayout()), m_files(*this), m_commands(this) {
    InitIconResources();
    setObjectName(QStringLiteral("Vantrel"));
    setWindowTitle(ApplicationTitle());
    setWindowIcon(ProgramIcon());
    // Run by closeEvent while the window still exists: drawings end before the exit screen
    // appears, and the About box goes last.
    m_closingSequence = [] {
        EndPlotDrawings();
        ShowExitScreen();
        CloseAboutDialog();
    };

    CreateControls();
    BindCommands(methods);
    CreateMenus(methods);
    CreateToolbar();
    CreateStatusBar();

    resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
    PlaceControls();

    // A file dropped onto the window or its input area opens as 打开 opens the one it chose.
    const auto openDropped = [this](const QString& path) { m_files.OpenFile(path); };
    m_text1->SetFileDropHandler(openDropped);
    AcceptFileDrops(*this, openDropped);

    m_text1->setFocus();
    // The window isn't shown yet, so setFocus brings no FocusIn now. This call sets the status
    // text at once, and the later FocusIn for the same area changes nothing.
    GotFocus(m_text1);
}

Vantrel::~Vantrel() {
    // The plot window draws from this window's plot request.
    if (QWidget* plot = CurrentPlotWindow()) {
        // Closed in the destructor's body because the members, the plot request among them, are
        // destroyed only after it ends.
        plot->close();
    }
}

void Vantrel::CreateControls() {
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("VantrelClient"));
    setCentralWidget(m_form);
    // The form's resize events reach ApplyLayout through this filter; no Qt layout manages its
    // children.
    m_form->installEventFilter(this);

    m_picSplitter = new QWidget(m_form);
    m_picSplitter->setObjectName(QStringLiteral("picSplitter"));
    // A plain child widget shows its parent's background unless told to fill its own; without this
    // the grey below would not be seen.
    m_picSplitter->setAutoFillBackground(true);
    QPalette grey = m_picSplitter->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_picSplitter->setPalette(grey);
    m_picSplitter->hide();

    const QFont textFont = InitialTextFont();
    m_text2 = new ResultArea(m_form);
    SetUpTextArea(m_text2, "Text2", textFont);
    m_text1 = new InputArea(m_form);
    SetUpTextArea(m_text1, "Text1", textFont);
    // Text2 is created first and would come first by default; this makes Tab go from Text1 to
    // Text2.
    setTabOrder(m_text1, m_text2);
    for (QPlainTextEdit* area : TextAreas()) {
        area->installEventFilter(this);
    }

    m_progressBar1 = new QProgressBar(m_form);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setTextVisible(false);
    // Only a starting value in twips: the bar stays hidden until ShowLoadProgress works out its
    // real place.
    m_progressRect = {0, 4440, 3855, 300};
    m_progressBar1->hide();

    // Created after the text areas, so it lies above them where they overlap and receives the
    // mouse there.
    m_imgSplitter = new QWidget(m_form);
    m_imgSplitter->setObjectName(QStringLiteral("imgSplitter"));
    m_imgSplitter->setCursor(Qt::SizeHorCursor);
    m_imgSplitter->installEventFilter(this);
}

// The menus and accelerators of the command table, and the methods menu from the registry, all
// started through the same runner.
void Vantrel::CreateMenus(std::span<const MethodEntry> methods) {
    BuiltMenus built = BuildMenus(*this, m_commands);
    m_accelerators = built.accelerators;
    m_mnuCalculate = built.menus.value(QStringLiteral("mnuCalculate"));
    // The entries are checked each time the menu is about to open, so typing in Text1 costs
    // nothing.
    connect(m_mnuCalculate, &QMenu::aboutToShow, this, &Vantrel::EnableMethodEntries);
    BuildMethodsMenu(*m_mnuCalculate, methods, m_commands);
    // Taken after BuildMethodsMenu has added the methods; earlier, their actions would be missing
    // and never be enabled or disabled.
    m_methodEntries = m_mnuCalculate->actions();
    m_analysis.SetMenu(built.menus.value(QStringLiteral("mnuAnalysis")));
}

void Vantrel::CreateToolbar() {
    m_toolbar1 = new QToolBar(m_form);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setMovable(false);
    m_toolbar1->setFloatable(false);
    m_toolbar1->setIconSize(QSize(16, 16));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QHash<QString, QAction*> buttons =
        BuildToolbar(*m_toolbar1, [this](const QString& key) { Toolbar1ButtonClick(key); });
    // Undo and redo are offered only when there is something to undo or redo.
    for (const auto& [key, available] : {std::pair{"撤消", &QPlainTextEdit::undoAvailable},
                                         std::pair{"恢复", &QPlainTextEdit::redoAvailable}}) {
        QAction* button = buttons.value(QString::fromUtf8(key));
        // The signals report only changes, so the state before the first edit has to be set by
        // hand.
        button->setEnabled(false);
        connect(m_text1, available, button, &QAction::setEnabled);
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
    m_statusPanels[0]->setText(QString::fromUtf8(texts::kStatusIdle));
    m_statusPanels[0]->resize(TwipsToPixels(kStatusPanel1Width), m_statusPanels[0]->height());
    // The stretch of 1 gives the first panel the width left over by the date and time panels,
    // which stay at the right.
    m_statusBar1->addWidget(m_statusPanels[0], 1);
    m_statusBar1->addPermanentWidget(m_statusPanels[1]);
    m_statusBar1->addPermanentWidget(m_statusPanels[2]);

    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &Vantrel::UpdateClock);
    m_clock->start(1000);
    // Fills the date and time now; the timer's first tick comes only after a second.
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
    // Focus coming back to the same area, as after a dialog closes, leaves the status panel alone,
    // so a text set meanwhile through SetStatusText stays.
    if (control == m_lastFocused) {
        return;
    }
    m_lastFocused = control;
    SetStatusText(QString::fromUtf8(control == m_text1 ? texts::kInputAreaStatus : texts::kResultAreaStatus));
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
    // Only spaces are stripped. Three spaces give first = last = 3 and disable the entries; two
    // spaces and a line break stop at first = 2, last = 3 and enable them.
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

// The height of the central widget in twips: the menu bar is left out, but the toolbar and status
// bar count, being children of that widget.
double Vantrel::ScaleHeightTwips() const {
    return PixelsToTwips(m_form->height());
}

void Vantrel::SizeControls(double& x) {
    // Qualified because the member hides the free function of the same name. The call works on
    // m_layout; the widgets move only in PlaceControls.
    korvane::SizeControls(x, OuterWidthTwips(), m_layout);
    PlaceControls();
}

void Vantrel::ApplyLayout() {
    // The rule takes the width of the whole window, frame included, but the height of the central
    // widget alone.
    ApplyWindowRule(m_layout, OuterWidthTwips(), ScaleHeightTwips(), kStatusBarHeight, kToolbarHeight);
    PlaceControls();
}

// Must follow every change to m_layout or m_progressRect, or the widgets stay where they were. The
// toolbar and status bar take their width from the form directly and have no rectangle in
// m_layout.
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
        // It was created before the text areas and so lies beneath them; without raising it they
        // would cover it during a drag.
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
        // The wanted size includes the frame, while resize() takes the size without it. With a
        // frame 16 pixels wide in all, a wanted outer width of 400 means resize to 384. The new
        // size brings another resizeEvent, which ends here once CorrectedWindowSize leaves both
        // sides unchanged.
        const QSize frame = frameGeometry().size() - size();
        resize(TwipsToPixels(wantedWidth) - frame.width(), TwipsToPixels(wantedHeight) - frame.height());
    }
}

void Vantrel::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first showing sets size and place; a window hidden and shown again keeps what the
    // user gave it.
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
        // move() positions the frame, not the area inside it, so the corner of the centred frame
        // rectangle is used as it is.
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
            // The position is relative to the handle itself, not to the form. Mouse tracking is
            // off by default, so moves arrive only while a button is held.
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
        // The form already has its new size when this event arrives, so ApplyLayout could measure
        // it; false lets the form handle the event too.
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
                // An accepted ShortcutOverride would hand the key to the text box as ordinary
                // input. Ignoring it and returning true keeps the box from accepting it, so the
                // shortcut fires.
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Vantrel::ShowLoadProgress(int maximum) {
    // A maximum of 0 makes the range 0 to 0, which Qt shows as a busy bar without a value.
    m_progressBar1->setRange(0, maximum);
    m_progressBar1->setValue(0);
    const double statusTop = ScaleHeightTwips() - kStatusBarHeight;
    // The bar sits directly above the status bar, as wide as Text1. With a form 5000 twips high,
    // the status bar starts at 4610 and the progress bar at 4260.
    m_progressRect = {m_layout.text1.left, statusTop - kProgressBarHeight, m_layout.text1.width,
                      kProgressBarHeight};
    // HideLoadProgress gives this height back, so the two calls must come in pairs: showing twice
    // would shorten Text1 twice.
    m_layout.text1.height -= kProgressBarHeight;
    PlaceControls();
    m_progressBar1->show();
    m_progressBar1->raise();
    m_loadShown = true;
}

// While the bar is shown the loaded text is gathered and goes into Text1 in one piece when the bar
// is hidden: each append to a line of a hundred thousand characters would lay the line out anew.
void Vantrel::AppendInputText(const QString& text) {
    if (m_loadShown) {
        m_loading += text;
    } else {
        m_text1->AppendText(text);
    }
}

// Painted at once: the loading holds the event loop until the last character is in.
void Vantrel::SetLoadProgress(int value) {
    m_progressBar1->setValue(value);
    m_progressBar1->repaint();
}

void Vantrel::HideLoadProgress() {
    m_loadShown = false;
    // The exchange leaves m_loading empty; otherwise the next load would add this text again.
    m_text1->AppendText(std::exchange(m_loading, QString()));
    m_progressBar1->setValue(0);
    m_progressBar1->hide();
    m_layout.text1.height += kProgressBarHeight;
    PlaceControls();
}

}  // namespace korvane
