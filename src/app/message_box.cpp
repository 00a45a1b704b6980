/*
 * Builds a QMessageBox from the program's own enums, runs it modally and turns the pressed button
 * back into a MessageAnswer.
 */
#include "app/message_box.h"

#include <QMessageBox>

namespace korvane {

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    // None ends here, as would a value outside the enum.
    return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer ShowMessageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon, MessageAnswer defaultAnswer) {
    QMessageBox box(QtIcon(icon), title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default other than No, Ok included, selects Yes.
        box.setDefaultButton(defaultAnswer == MessageAnswer::No ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
    // An Ok box has one answer, however it was closed.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    // Only the Yes button itself gives Yes; every other way out counts as No.
    return box.clickedButton() == box.button(QMessageBox::Yes) ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace korvane
