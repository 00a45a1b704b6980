#pragma once
// The program's message box, shared by the method runs, the commands and the plot window: every
// message box of the program is made by MakeMessageBox.

#include <QString>
#include <memory>

#include "methods/run_context.h"

class QMessageBox;
class QWidget;

namespace korvane {

// A message box with the icon and the buttons, not yet shown; a Yes/No box has `defaultAnswer` as
// its default button and answers No on Escape or close.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, const QString& title,
                                            MessageButtons buttons, MessageIcon icon,
                                            MessageAnswer defaultAnswer = MessageAnswer::Yes);

// Shows such a box modally and returns the answer.
MessageAnswer ShowMessageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon,
                             MessageAnswer defaultAnswer = MessageAnswer::Yes);

}  // namespace korvane
