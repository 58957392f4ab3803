// The floor the desktop program's run is measured against: the work of a run that gathers nothing. A bare
// Qt window shows a saved Session Log (saved.log in the working folder) in a text pane of the main window's
// size, paints once, saves the same text as the program saves a log (a temporary file in Logs, fsync,
// rename, fsync of the folder) and exits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>

namespace {

bool save(const QByteArray& text) {
    ::mkdir("Logs", 0755);
    const char* temp = "Logs/NB-floor.log.tmp";
    const int fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temp, "Logs/NB-floor.log") == 0;
    const int dir = ::open("Logs", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return ok;
}

// Saves the text and quits after the pane's first paint.
class AfterFirstPaint : public QObject {
public:
    explicit AfterFirstPaint(QByteArray text) : text_(std::move(text)) {}
    int status = 1;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, [this] {
                status = save(text_) ? 0 : 1;
                QApplication::quit();
            });
        }
        return false;
    }

private:
    QByteArray text_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFile in(argc > 1 ? argv[1] : "saved.log");
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "floor_qt_window: no %s\n", qPrintable(in.fileName()));
        return 1;
    }
    const QByteArray text = in.readAll();
    QMainWindow window;
    auto* pane = new QTextEdit;
    pane->setReadOnly(true);
    pane->setPlainText(QString::fromUtf8(text));
    window.setCentralWidget(pane);
    window.resize(1011, 562);  // the main window's size at 96 DPI
    AfterFirstPaint watch(text);
    pane->viewport()->installEventFilter(&watch);
    window.show();
    app.exec();
    return watch.status;
}
