// The floor the desktop program's start is measured against: a bare Qt window (a main window holding a
// text box) that is shown and quits on a 0 ms timer, so it starts Qt, its platform, its fonts and its
// first paint and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QTextEdit>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QTextEdit);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
