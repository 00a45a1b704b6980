/*
 * Translates the program's own icon, button and answer enums into a Qt message box and the clicked
 * button back into an answer. MakeMessageBox hands the caller an unshown box to own, while
 * ShowMessageBox builds on it, blocks in exec() and destroys the box on return.
 */
#include "shell/message_box.h"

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
    // Reached by None and by a value outside the enum, so the box then simply has no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, const QString& title,
                                            MessageButtons buttons, MessageIcon icon,
                                            MessageAnswer defaultAnswer) {
    auto box = std::make_unique<QMessageBox>(QtIcon(icon), title, text, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("MessageBox"));
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Anything but No, even Ok, makes Yes the default; an Ok box ignores defaultAnswer.
        box->setDefaultButton(defaultAnswer == MessageAnswer::No ? QMessageBox::No : QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

MessageAnswer ShowMessageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon, MessageAnswer defaultAnswer) {
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(parent, text, title, buttons, icon, defaultAnswer);
    box->exec();
    // An Ok box gives Ok however it was closed, so the clicked button is not consulted.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    // Only a click on Yes counts as consent; a null clickedButton() also yields No.
    return box->clickedButton() == box->button(QMessageBox::Yes) ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace korvane
