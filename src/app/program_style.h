#pragma once
// The program's style: the one Qt chose for the platform, except that the extension buttons of the
// menu bar and the toolbar, shown only when a bar overflows, read their icons when these are first
// drawn instead of when the bar is made. Reading them starts Qt's image reader, which loads every
// image plugin (and Qt SVG with one of them) before the first paint.

#include <QIcon>
#include <QProxyStyle>

namespace korvane {

class ProgramStyle final : public QProxyStyle {
  public:
    // Over the style the application has now, which it takes over; for QApplication::setStyle.
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace korvane
