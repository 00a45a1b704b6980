// The start-up peer of scripts/compare-startup: a plain Qt program with a menu bar and a text edit,
// ended (with KORVANE_QUIT_AFTER_FIRST_PAINT set) once its window has been painted for the first time.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

class FirstPaintWatch final : public QObject {
  public:
    explicit FirstPaintWatch(QWidget& window) : m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

  private:
    QWidget& m_window;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* title : {"File", "Edit", "View", "Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (const char* item : {"One", "Two", "Three"})
            menu->addAction(QString::fromLatin1(item));
    }
    window.setCentralWidget(new QPlainTextEdit);
    window.resize(586, 398);
    window.show();
    FirstPaintWatch watch(window);
    if (!qEnvironmentVariableIsEmpty("KORVANE_QUIT_AFTER_FIRST_PAINT")) app.installEventFilter(&watch);
    return QApplication::exec();
}
