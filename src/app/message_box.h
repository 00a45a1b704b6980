#pragma once
// The program's modal message box, shared by the method runs and the file commands.

#include <QString>

#include "methods/run_context.h"

class QWidget;

namespace korvane {

// Shows a modal message box; a Yes/No box answers No on Escape or close.
MessageAnswer ShowMessageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon,
                             MessageAnswer defaultAnswer = MessageAnswer::Yes);

}  // namespace korvane
