#include "app/exit_screen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "app/about_exit.h"
#include "app/common_module.h"
#include "app/design_font.h"
#include "app/maker_info.h"
#include "app/program_folder.h"
#include "platform/twips.h"
#include "shell/application_title.h"

namespace korvane {

namespace {

const QString kTuneAlias = QStringLiteral("tune1");

QString ExitScreenText() {
    QStringList lines{ApplicationTitle(), kMakerName};
    lines += kMakerContactLines;
    return lines.join(QStringLiteral("\n\n"));
}

}  // namespace

// Divides by 250 and rounds to nearest, with ties going to the even number, in integers only. 6885
// gives 27 remainder 135, and 270 > 250 makes it 28. The ties 6625 (26.5) and 6875 (27.5) give 26
// and 28.
int ExitScrollStep(int innerHeightTwips) {
    const int quotient = innerHeightTwips / 250;
    const int twiceRemainder = 2 * (innerHeightTwips % 250);
    if (twiceRemainder > 250 || (twiceRemainder == 250 && quotient % 2 != 0)) return quotient + 1;
    return quotient;
}

int NextLabelTop(int topTwips, int stepTwips, int labelHeightTwips, int innerHeightTwips) {
    const int top = topTwips - stepTwips;
    // The label restarts at the bottom only once it is wholly above the window. With height 600
    // and step 28, a top of -590 becomes -618 and wraps, while exactly -600 would stay for one
    // more tick.
    return top < -labelHeightTwips ? innerHeightTwips : top;
}

// Above every other window of the program, so that nothing stands between the screen and its click.
FrmExit::FrmExit() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FrmExit"));
    // A tool window would not keep the program alive once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixels(9945), TwipsToPixels(6885));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 0, 255));
    setPalette(colours);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }

    PlayTune(ProgramFolder(QStringLiteral("music")) + QStringLiteral("/END.MID"), kTuneAlias);

    Label1 = new QLabel(ExitScreenText(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1->setAlignment(Qt::AlignHCenter);
    Label1->setFont(DesignFont(QStringLiteral("隶书"), 26.25));
    QPalette text = Label1->palette();
    text.setColor(QPalette::WindowText, QGuiApplication::palette().color(QPalette::HighlightedText));
    Label1->setPalette(text);
    Label1->adjustSize();
    // Lines wider than the window between its 690-twip margins wrap instead of running off the edge.
    const int widest = width() - 2 * TwipsToPixels(690);
    if (Label1->width() > widest) {
        Label1->setWordWrap(true);
        Label1->setFixedWidth(widest);
        Label1->setFixedHeight(Label1->heightForWidth(widest));
    }

    m_labelTop = InnerHeightTwips();
    m_scrollStep = ExitScrollStep(InnerHeightTwips());
    PlaceLabel();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30);
    connect(Timer1, &QTimer::timeout, this, &FrmExit::Timer1_Timer);
    Timer1->start();
    setFocusPolicy(Qt::StrongFocus);
}

int FrmExit::InnerHeightTwips() const {
    return static_cast<int>(std::lround(PixelsToTwips(height())));
}

int FrmExit::LabelHeightTwips() const {
    return static_cast<int>(std::lround(PixelsToTwips(Label1->height())));
}

void FrmExit::PlaceLabel() {
    Label1->move(TwipsToPixels(690), TwipsToPixels(m_labelTop));
}

void FrmExit::Timer1_Timer() {
    m_labelTop = NextLabelTop(m_labelTop, m_scrollStep, LabelHeightTwips(), InnerHeightTwips());
    PlaceLabel();
}

// However the screen is left (a click anywhere, Esc, Alt+F4, the window manager's close), the tune
// stops and the program ends at once, whatever other windows are still open.
void FrmExit::EndProgram() {
    StopTune(kTuneAlias);
    QCoreApplication::exit(0);
}

void FrmExit::mousePressEvent(QMouseEvent*) {
    EndProgram();
}

void FrmExit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        EndProgram();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmExit::closeEvent(QCloseEvent* event) {
    event->accept();
    EndProgram();
}

void ShowExitScreen() {
    auto* screen = new FrmExit;
    screen->show();
    screen->raise();
    screen->activateWindow();
}

}  // namespace korvane
