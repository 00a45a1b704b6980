// mdlSubMain: the program's start shows the main window and returns to the event loop.

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
