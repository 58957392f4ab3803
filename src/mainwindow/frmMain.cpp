#include "mainwindow/frmMain.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include "about/frmAbout.h"
#include "core/app.h"
#include "core/procedure.h"
#include "mainwindow/frmNotifyIcon.h"
#include "mainwindow/main_controller.h"
#include "mainwindow/modal_qt.h"
#include "mainwindow/output_pane_qt.h"
#include "mainwindow/qt_ui.h"
#include "mainwindow/twips_qt.h"
#include "qt/frmLogs.h"
#include "startup/frmOptions.h"

namespace nimbrel {

namespace {
// Design sizes in twips.
constexpr double kPaneLeft = 120, kPaneTop = 120;
constexpr double kProgressHeight = 375, kStatusHeight = 375;
constexpr double kPictureLeft = 200, kProgressTop = 200;
constexpr double kExtraWidth = 700, kExtraHeight = 1700, kPictureMargin = 800;
constexpr double kPaneWidthLess = 585, kPaneHeightLess = 1500;

const char* kNotYet = "Not available in this version";

QAction* item(QMenu* menu, const char* name, const QString& caption, QObject* receiver,
              void (frmMain::*slot)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (receiver && slot) QObject::connect(a, &QAction::triggered, static_cast<frmMain*>(receiver), slot);
    return a;
}
}  // namespace

frmMain::frmMain(App& app, MainController& controller, QWidget* parent)
    : QMainWindow(parent), app_(app), controller_(controller) {
    ensureGuiResources();
    setObjectName("frmMain");
    setWindowTitle(QString::fromStdString(App::productName()));
    setWindowIcon(QIcon(":/nimbrel/nimbrel.png"));
    // The layout fixes the window's size; a maximise button would only fight it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildMenus();
    buildClientArea();

    notifyIcon_ = new frmNotifyIcon(this);
    notifyIcon_->setObjectName("NotifyIcon");
    notifyIcon_->setIcon(windowIcon());
    connect(notifyIcon_, &frmNotifyIcon::Activate, this, &frmMain::NotifyIcon_Activate);
    connect(notifyIcon_, &frmNotifyIcon::ContextMenu, this, &frmMain::NotifyIcon_ContextMenu);

    pane_ = std::make_unique<OutputPane>(*txtOutput_, app_.log);
    applyLayout();
}

frmMain::~frmMain() = default;

void frmMain::buildMenus() {
    mnuFile_ = menuBar()->addMenu("&File");
    mnuFile_->setObjectName("mnuFile");
    mnuFile_->setToolTipsVisible(true);
    mnuRefresh_ = item(mnuFile_, "mnuRefresh", "&Refresh", this, &frmMain::mnuRefresh_Click);
    mnuRefresh_->setShortcut(QKeySequence(Qt::Key_F5));
    mnuEmail_ = item(mnuFile_, "mnuEmail", "&Email", this, &frmMain::mnuEmail_Click);
    mnuFile_->addSeparator()->setObjectName("mnuSP5");
    mnuLogs_ = item(mnuFile_, "mnuLogs", "&Logs", this, &frmMain::mnuLogs_Click);
    mnuFile_->addSeparator()->setObjectName("mnuSP1");
    mnuOptions_ = item(mnuFile_, "mnuOptions", "&Options", this, &frmMain::mnuOptions_Click);
    mnuFile_->addSeparator()->setObjectName("mnuSP3");
    mnuClose_ = item(mnuFile_, "mnuClose", "&Close", this, &frmMain::mnuClose_Click);

    mnuHelp_ = menuBar()->addMenu("&Help");
    mnuHelp_->setObjectName("mnuHelp");
    mnuHelp_->setToolTipsVisible(true);
    mnuContents_ = item(mnuHelp_, "mnuContents", "&Contents", this, &frmMain::mnuContents_Click);
    mnuContents_->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelp_->addSeparator()->setObjectName("mnuSP4");
    mnuFAQs_ = item(mnuHelp_, "mnuFAQs", "&FAQ's", this, &frmMain::mnuFAQs_Click);
    mnuSupport_ = item(mnuHelp_, "mnuSupport", "&Support", this, &frmMain::mnuSupport_Click);
    // The update window comes with a later version; its item is in place.
    mnuUpdates_ = item(mnuHelp_, "mnuUpdates", "Check for &Updates", nullptr, nullptr);
    mnuUpdates_->setEnabled(false);
    mnuUpdates_->setToolTip(kNotYet);
    mnuHelp_->addSeparator()->setObjectName("mnuSP2");
    mnuAbout_ = item(mnuHelp_, "mnuAbout", "&About", this, &frmMain::mnuAbout_Click);

    // Not in the menu bar: popped up from the tray icon.
    mnuSys_ = new QMenu("System", this);
    mnuSys_->setObjectName("mnuSys");
    mnuSysRestore_ = item(mnuSys_, "mnuSysRestore", "&Restore", this, &frmMain::mnuSysRestore_Click);
    mnuSys_->addSeparator()->setObjectName("mnuSP");
    mnuSysClose_ = item(mnuSys_, "mnuSysClose", "&Close", this, &frmMain::mnuClose_Click);
}

void frmMain::buildClientArea() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    txtOutput_ = new QTextEdit(client);
    txtOutput_->setObjectName("txtOutput");
    txtOutput_->setReadOnly(true);
    // Read-only, yet the caret moves and selects with the keyboard as in an editor.
    txtOutput_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font("Arial");
    font.setPointSizeF(9.75);
    font.setKerning(false);
    txtOutput_->setFont(font);
    txtOutput_->document()->setDefaultFont(font);
    // The rows' TAB counts were chosen for tab stops every half inch.
    txtOutput_->setTabStopDistance(twips::dpiX(screen()) / 2.0);
    txtOutput_->installEventFilter(this);
    txtOutput_->hide();

    progressBar_ = new QProgressBar(client);
    progressBar_->setObjectName("ProgressBar");
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->hide();

    picture1_ = new QLabel(client);
    picture1_->setObjectName("Picture1");
    const QPixmap banner(":/nimbrel/banner.png");
    picture1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture1_->setLineWidth(2);
    picture1_->setAlignment(Qt::AlignCenter);
    picture1_->setPixmap(banner);
    const int frame = 2 * picture1_->frameWidth();
    picture1_->setFixedSize(banner.width() + frame, banner.height() + frame);

    statusBar()->setObjectName("StatusBar");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(twips::toPixelsY(kStatusHeight, screen()));
    statusPanel_ = new QLabel("Ready");
    statusPanel_->setObjectName("StatusBarPanel1");
    statusPanel_->setContentsMargins(4, 0, 0, 0);
    statusBar()->addWidget(statusPanel_, 1);
}

void frmMain::applyLayout() {
    if (isMinimized() || layingOut_) return;
    layingOut_ = true;
    const QScreen* s = screen();
    const double picW = twips::fromPixelsX(picture1_->width(), s);
    const double picH = twips::fromPixelsY(picture1_->height(), s);
    const double width = picW + kExtraWidth;
    const double height = kProgressHeight + picH + kExtraHeight;
    // The sizes are those of the whole window, its frame included (where a window manager draws one).
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(twips::toPixelsX(width, s) - frame.width(), twips::toPixelsY(height, s) - frame.height());
    if (s) {
        const QRect screenRect = s->geometry();
        const double screenW = twips::fromPixelsX(screenRect.width(), s);
        const double screenH = twips::fromPixelsY(screenRect.height(), s);
        move(screenRect.x() + twips::toPixelsX((screenW - width) / 2, s),
             screenRect.y() + twips::toPixelsY((screenH - height) / 2, s));
    }
    picture1_->move(twips::toPixelsX(kPictureLeft, s),
                    twips::toPixelsY((height - picH - kPictureMargin) / 2, s));
    progressBar_->setGeometry(picture1_->x(), twips::toPixelsY(kProgressTop, s), picture1_->width(),
                              twips::toPixelsY(kProgressHeight, s));
    txtOutput_->setGeometry(twips::toPixelsX(kPaneLeft, s), twips::toPixelsY(kPaneTop, s),
                            twips::toPixelsX(width - kPaneWidthLess, s),
                            twips::toPixelsY(height - kPaneHeightLess, s));
    layingOut_ = false;
}

void frmMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    applyLayout();
}

bool frmMain::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate) {
        // After the activation has been handled: a run started here may show boxes and pump events.
        QMetaObject::invokeMethod(
            this, [this] { controller_.Form_Activate(); }, Qt::QueuedConnection);
    }
    return handled;
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtOutput_) {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (txtOutput_KeyDown(key->key(), key->modifiers())) {
                key->accept();
                return true;
            }
        } else if (e->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (!key->isAutoRepeat()) txtOutput_KeyUp(key->key());
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool frmMain::txtOutput_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    bool swallow = false;
    Procedure proc{app_, "frmMain.txtOutput_KeyDown"};
    proc.run([&](Step& step) {
        step([&] {
            // Undo, cut, copy and paste do nothing in the pane.
            switch (key) {
                case Qt::Key_Control:
                    ctrlHeld_ = true;
                    break;
                case Qt::Key_Z:
                case Qt::Key_X:
                case Qt::Key_C:
                case Qt::Key_V:
                case Qt::Key_Insert:
                    swallow = ctrlHeld_;
                    break;
                default:
                    break;
            }
            if (key == Qt::Key_Insert && (modifiers & Qt::ShiftModifier)) swallow = true;
        });
    });
    return swallow;
}

void frmMain::txtOutput_KeyUp(int key) {
    Procedure proc{app_, "frmMain.txtOutput_KeyUp"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == Qt::Key_Control) ctrlHeld_ = false;
        });
    });
}

void frmMain::setStatus(const QString& text) { statusPanel_->setText(text); }
QString frmMain::status() const { return statusPanel_->text(); }
void frmMain::setProgress(int value) { progressBar_->setValue(value); }
void frmMain::setProgressVisible(bool visible) { progressBar_->setVisible(visible); }
void frmMain::setOutputVisible(bool visible) { txtOutput_->setVisible(visible); }
void frmMain::setBusyPictureVisible(bool visible) { picture1_->setVisible(visible); }
void frmMain::focusOutput() { txtOutput_->setFocus(Qt::OtherFocusReason); }
void frmMain::moveOutputCaretToStart() {
    QTextCursor c = txtOutput_->textCursor();
    c.movePosition(QTextCursor::Start);
    txtOutput_->setTextCursor(c);
    txtOutput_->ensureCursorVisible();
}
void frmMain::setEmailEnabled(bool enabled) { mnuEmail_->setEnabled(enabled); }

void frmMain::mnuRefresh_Click() { controller_.mnuRefresh_Click(); }
void frmMain::mnuEmail_Click() { controller_.mnuEmail_Click(); }

void frmMain::showModal(QDialog& window) {
    runModal(window);
    activateWindow();
}

namespace {
// A menu command that shows one of the program's windows modally, traced under its own name.
template <class Window>
void openModal(App& app, frmMain& owner, const char* procedure) {
    Procedure proc{app, procedure};
    proc.run([&](Step& step) {
        step([&] {
            Window window(app, &owner);
            owner.showModal(window);
        });
    });
}
}  // namespace

void frmMain::mnuOptions_Click() { openModal<frmOptions>(app_, *this, "frmMain.mnuOptions_Click"); }

void frmMain::mnuLogs_Click() { openModal<frmLogs>(app_, *this, "frmMain.mnuLogs_Click"); }

void frmMain::mnuAbout_Click() { openModal<frmAbout>(app_, *this, "frmMain.mnuAbout_Click"); }

void frmMain::mnuClose_Click() {
    Procedure proc{app_, "frmMain.mnuClose_Click"};
    proc.run([&](Step& step) { step([&] { close(); }); });
}

QString frmMain::helpFilePath() const {
    return QString::fromStdString(app_.join(app_.facts.programFolder, App::productName() + ".html"));
}

void frmMain::openHelp(int context) {
    const QString path = helpFilePath();
    if (!QFileInfo(path).isFile()) {
        setStatus("Help file not found: " + path);
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    if (context == kFaqContext) url.setFragment("faq");
    QDesktopServices::openUrl(url);
}

void frmMain::mnuContents_Click() { openHelp(0); }
void frmMain::mnuFAQs_Click() { openHelp(kFaqContext); }

void frmMain::mnuSupport_Click() {
    Procedure proc{app_, "frmMain.mnuSupport_Click"};
    proc.run([&](Step& step) {
        step([&] { QDesktopServices::openUrl(QUrl(QString::fromStdString(app_.config.vendorUrl))); });
    });
}

void frmMain::mnuSysRestore_Click() { NotifyIcon_Activate(); }

void frmMain::NotifyIcon_Activate() { notifyIcon_->Restore(true); }

void frmMain::NotifyIcon_ContextMenu() {
    notifyIcon_->SetForeground(this);
    mnuSys_->popup(QCursor::pos());
}

}  // namespace nimbrel
