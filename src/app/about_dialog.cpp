/*
 * Builds the About window and its clickable labels, and shows a message box when no browser could
 * be opened. One QPointer, reached through AboutDialog(), holds the single instance that
 * ShowAboutDialog creates on demand and CloseAboutDialog closes. Positions and sizes are given in
 * twips and converted as each widget is placed.
 */
#include "app/about_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

#include "app/about_exit.h"
#include "app/common_module.h"
#include "app/design_font.h"
#include "app/maker_info.h"
#include "platform/twips.h"
#include "shell/application_title.h"
#include "shell/message_box.h"
#include "shell/shell_texts.h"

namespace korvane {

namespace {

// A QPointer turns null by itself once the dialog is deleted, so the next ShowAboutDialog builds a
// new one instead of using a dangling pointer. It is returned by reference so that the caller can
// store the new dialog in it.
QPointer<FrmAbout>& AboutDialog() {
    static QPointer<FrmAbout> dialog;
    return dialog;
}

// Places a widget at a design position and size given in twips.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// The size comes from the text and the font, so the font has to be set before this call.
void MoveTwips(QWidget* widget, int left, int top) {
    widget->move(TwipsToPixels(left), TwipsToPixels(top));
    widget->adjustSize();
}

QLabel* MakeLabel(const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    MoveTwips(label, left, top);
    return label;
}

}  // namespace

LinkLabel::LinkLabel(const QString& text, QString address, QWidget* parent)
    : QLabel(text, parent), m_address(std::move(address)) {
    QFont font = DesignFont(QStringLiteral("宋体"), 9);
    font.setUnderline(true);
    setFont(font);
    QPalette colours = palette();
    // QLabel draws its text in the WindowText role.
    colours.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(colours);
    setToolTip(QString::fromUtf8(texts::kLinkTooltip));
    setCursor(Qt::PointingHandCursor);
}

// A press that is dragged off the label before the button is released opens nothing.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        OpenWebPage(m_address);
    }
    QLabel::mouseReleaseEvent(event);
}

// The dialog's client area holds the two frames with the design's 120-twip margin on every side.
FrmAbout::FrmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QString::fromUtf8(texts::kAboutTitleLead) + ApplicationTitle());
    setModal(false);
    // The size follows from the frames: 120 + 6975 + 120 = 7215 wide and 2400 + 540 + 120 = 3060
    // high. Change it together with them.
    setFixedSize(TwipsToPixels(7215), TwipsToPixels(3060));
    // An explicit move keeps Qt from centring the dialog over its owner when it is first shown.
    move(TwipsToPixels(6780), TwipsToPixels(3870));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    PlaceTwips(Frame1, 120, 0, 6975, 2415);
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    PlaceTwips(Frame2, 120, 2400, 6975, 540);

    // Made without MakeLabel, which would measure the text before the larger font is set.
    Label1 = new QLabel(ApplicationTitle(), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(DesignFont(QStringLiteral("隶书"), 15.75));
    MoveTwips(Label1, 120, 240);
    Label2 = MakeLabel(QStringLiteral("1.2"), Frame1, 1320, 720);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = MakeLabel(kMakerName, Frame1, 1320, 1200);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = MakeLabel(kMakerContactLines.join(QLatin1Char('\n')), Frame1, 1320, 1560);
    Label4->setObjectName(QStringLiteral("Label4"));

    // The row order decides which caption and page each label gets. The labels stand 1840 twips
    // apart. kMakerWebPages is read with the same index and so needs an entry for each row too.
    const struct {
        LinkLabel** label;
        const char* name;
        int left;
    } links[] = {
        {&lblBlog1, "lblBlog1", 240},
        {&lblBlog2, "lblBlog2", 2080},
        {&lblBlog3, "lblBlog3", 3920},
        {&lblBlog, "lblBlog", 5760},
    };
    static_assert(std::size(links) == std::size(texts::kBlogCaptions));
    for (std::size_t i = 0; i < std::size(links); ++i) {
        auto* label = new LinkLabel(QString::fromUtf8(texts::kBlogCaptions[i]), kMakerWebPages[i], Frame2);
        label->setObjectName(QString::fromLatin1(links[i].name));
        MoveTwips(label, links[i].left, 240);
        *links[i].label = label;
    }
}

// Modeless, since it answers a launcher that gave up after the click; its text can be selected, so
// the address can be copied into a browser by hand.
QMessageBox* ShowNoBrowserMessage(const QUrl& url) {
    // release() gives up ownership because the box outlives this function. WA_DeleteOnClose then
    // frees it, so the returned pointer must not be used after the box has closed.
    QMessageBox* box =
        MakeMessageBox(QApplication::activeWindow(),
                       QString::fromUtf8(texts::kNoBrowserLead) + QStringLiteral("\n") + url.toString(),
                       ApplicationTitle(), MessageButtons::Ok, MessageIcon::Information)
            .release();
    box->setObjectName(QStringLiteral("NoBrowserMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setModal(false);
    box->show();
    return box;
}

// The owner counts only when the dialog is created; a call while it exists brings the existing one
// to the front under its first owner.
void ShowAboutDialog(QWidget* owner) {
    QPointer<FrmAbout>& dialog = AboutDialog();
    if (!dialog) {
        dialog = new FrmAbout(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CloseAboutDialog() {
    if (FrmAbout* dialog = AboutDialog()) dialog->close();
}

}  // namespace korvane
