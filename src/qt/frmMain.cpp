#include "qt/frmMain.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QWindow>

#include "core/app.h"
#include "mainwindow/main_menus.h"
#include "mainwindow/main_presenter.h"
#include "qt/frmAbout.h"
#include "qt/frmEmailPreview.h"
#include "qt/frmLogs.h"
#include "qt/frmNotifyIcon.h"
#include "qt/frmOptions.h"
#include "qt/frmUpdates.h"
#include "qt/output_pane_qt.h"
#include "qt/qt_ui.h"
#include "qt/support/modal_qt.h"
#include "qt/support/twips_qt.h"

namespace nimbrel {

namespace {
QAction* item(QMenu* menu, const char* name, const QString& caption, QObject* receiver,
              void (frmMain::*slot)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (receiver && slot) QObject::connect(a, &QAction::triggered, static_cast<frmMain*>(receiver), slot);
    return a;
}
}  // namespace

frmMain::frmMain(App& app, MainPresenter& presenter, QWidget* parent)
    : QMainWindow(parent), app_(app), presenter_(presenter) {
    ensureGuiResources();
    setObjectName("frmMain");
    setWindowTitle(QString::fromStdString(App::productName()));
    setWindowIcon(programIcon());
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

    pane_ = std::make_unique<OutputPane>(*txtOutput_, app_.run.log);
    applyLayout();
}

frmMain::~frmMain() = default;

void frmMain::buildMenus() {
    // The menus' names, captions and shortcuts are the presenter's; here each command meets its slot.
    for (const MainMenu& m : MainMenus()) {
        QMenu* menu = m.inMenuBar ? menuBar()->addMenu(m.caption) : new QMenu(m.caption, this);
        menu->setObjectName(m.name);
        menu->setToolTipsVisible(true);
        if (std::string_view(m.name) == "mnuFile") mnuFile_ = menu;
        if (std::string_view(m.name) == "mnuHelp") mnuHelp_ = menu;
        if (std::string_view(m.name) == "mnuSys") mnuSys_ = menu;
        for (const MainMenuItem& i : m.items) {
            if (i.separator()) {
                menu->addSeparator()->setObjectName(i.name);
                continue;
            }
            QAction* a = item(menu, i.name, i.caption, this, slotOf(i.command));
            if (i.shortcut != MenuShortcut::None)
                a->setShortcut(QKeySequence(QString::fromStdString(ShortcutText(i.shortcut))));
            actionOf(i.command) = a;
        }
    }
}

void (frmMain::*frmMain::slotOf(MainCommand command))() {
    switch (command) {
        case MainCommand::Refresh:
            return &frmMain::mnuRefresh_Click;
        case MainCommand::Email:
            return &frmMain::mnuEmail_Click;
        case MainCommand::EmailPreview:
            return &frmMain::mnuEmailPreview_Click;
        case MainCommand::Logs:
            return &frmMain::mnuLogs_Click;
        case MainCommand::Options:
            return &frmMain::mnuOptions_Click;
        case MainCommand::Close:
        case MainCommand::SysClose:
            return &frmMain::mnuClose_Click;
        case MainCommand::Contents:
            return &frmMain::mnuContents_Click;
        case MainCommand::FAQs:
            return &frmMain::mnuFAQs_Click;
        case MainCommand::Support:
            return &frmMain::mnuSupport_Click;
        case MainCommand::Updates:
            return &frmMain::mnuUpdates_Click;
        case MainCommand::About:
            return &frmMain::mnuAbout_Click;
        case MainCommand::SysRestore:
            return &frmMain::mnuSysRestore_Click;
        case MainCommand::None:
            break;
    }
    return nullptr;
}

QAction*& frmMain::actionOf(MainCommand command) {
    static QAction* none = nullptr;
    switch (command) {
        case MainCommand::Refresh:
            return mnuRefresh_;
        case MainCommand::Email:
            return mnuEmail_;
        case MainCommand::EmailPreview:
            return mnuEmailPreview_;
        case MainCommand::Logs:
            return mnuLogs_;
        case MainCommand::Options:
            return mnuOptions_;
        case MainCommand::Close:
            return mnuClose_;
        case MainCommand::Contents:
            return mnuContents_;
        case MainCommand::FAQs:
            return mnuFAQs_;
        case MainCommand::Support:
            return mnuSupport_;
        case MainCommand::Updates:
            return mnuUpdates_;
        case MainCommand::About:
            return mnuAbout_;
        case MainCommand::SysRestore:
            return mnuSysRestore_;
        case MainCommand::SysClose:
            return mnuSysClose_;
        case MainCommand::None:
            break;
    }
    return none;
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
    // The rich-text box has no menu of its own; a Copy there would offer what the keyboard rule refuses.
    txtOutput_->setContextMenuPolicy(Qt::NoContextMenu);
    // The log is a document: black on white, red where the log says, whatever the desktop's theme.
    QPalette paper = txtOutput_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::white);
        paper.setColor(group, QPalette::Text, Qt::black);
    }
    txtOutput_->setPalette(paper);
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
    const QPixmap banner = bannerPixmap();
    picture1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture1_->setLineWidth(2);
    picture1_->setAlignment(Qt::AlignCenter);
    picture1_->setPixmap(banner);
    const int frame = 2 * picture1_->frameWidth();
    picture1_->setFixedSize(banner.width() + frame, banner.height() + frame);

    statusBar()->setObjectName("StatusBar");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(twips::toPixelsY(kStatusBarHeight, screen()));
    statusPanel_ = new QLabel("Ready");
    statusPanel_->setObjectName("StatusBarPanel1");
    statusPanel_->setContentsMargins(4, 0, 0, 0);
    statusBar()->addWidget(statusPanel_, 1);
    changesPanel_ = new QLabel;
    changesPanel_->setObjectName("StatusBarPanel2");
    changesPanel_->setContentsMargins(4, 0, 4, 0);
    changesPanel_->hide();
    statusBar()->addPermanentWidget(changesPanel_);
}

void frmMain::applyLayout() {
    if (isMinimized() || layingOut_) return;
    layingOut_ = true;
    const QScreen* s = screen();
    const QRect screenRect = s ? s->geometry() : QRect();
    const MainLayout l = LayoutMainWindow(
        twips::fromPixelsX(picture1_->width(), s), twips::fromPixelsY(picture1_->height(), s),
        twips::fromPixelsX(screenRect.width(), s), twips::fromPixelsY(screenRect.height(), s));
    // The sizes are those of the whole window, its frame included (where a window manager draws one).
    const QMargins frame = frameMargins();
    lastFrame_ = frame;
    resize(twips::toPixelsX(l.window.width, s) - frame.left() - frame.right(),
           twips::toPixelsY(l.window.height, s) - frame.top() - frame.bottom());
    if (s) {
        const QPoint centred(screenRect.x() + twips::toPixelsX(l.window.left, s),
                             screenRect.y() + twips::toPixelsY(l.window.top, s));
        // Straight to the window system: a window manager may have moved the window since Qt last
        // heard, and a move to the place Qt believes it at would be dropped.
        if (windowHandle()) {
            windowHandle()->setFramePosition(centred);
        } else {
            move(centred);
        }
    }
    picture1_->move(twips::toPixelsX(l.pictureLeft, s), twips::toPixelsY(l.pictureTop, s));
    progressBar_->setGeometry(picture1_->x(), twips::toPixelsY(l.progress.top, s), picture1_->width(),
                              twips::toPixelsY(l.progress.height, s));
    txtOutput_->setGeometry(twips::toPixelsX(l.pane.left, s), twips::toPixelsY(l.pane.top, s),
                            twips::toPixelsX(l.pane.width, s), twips::toPixelsY(l.pane.height, s));
    layingOut_ = false;
}

void frmMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    applyLayout();
}

QMargins frmMain::frameMargins() const {
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

bool frmMain::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    // The first layout ran before any window manager framed the window; once its frame is known (or
    // changes), the whole window is sized again so that frame and all keep the design size.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Show || e->type() == QEvent::Expose ||
         e->type() == QEvent::UpdateRequest) &&
        frameMargins() != lastFrame_)
        QMetaObject::invokeMethod(
            this, [this] { applyLayout(); }, Qt::QueuedConnection);
    if (e->type() == QEvent::WindowActivate) {
        // After the activation has been handled: a run started here may show boxes and pump events.
        QMetaObject::invokeMethod(
            this, [this] { presenter_.Form_Activate(); }, Qt::QueuedConnection);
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

namespace {
PaneKey paneKey(int key) {
    switch (key) {
        case Qt::Key_Control:
            return PaneKey::Control;
        case Qt::Key_Z:
            return PaneKey::Z;
        case Qt::Key_X:
            return PaneKey::X;
        case Qt::Key_C:
            return PaneKey::C;
        case Qt::Key_V:
            return PaneKey::V;
        case Qt::Key_Insert:
            return PaneKey::Insert;
        default:
            return PaneKey::Other;
    }
}
}  // namespace

bool frmMain::txtOutput_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return presenter_.txtOutput_KeyDown(paneKey(key), modifiers & Qt::ShiftModifier);
}

void frmMain::txtOutput_KeyUp(int key) { presenter_.txtOutput_KeyUp(paneKey(key)); }
bool frmMain::ctrlHeld() const { return presenter_.ctrlHeld(); }

void frmMain::setStatus(const QString& text) { statusPanel_->setText(text); }

void frmMain::setChangesStatus(const QString& text) {
    changesPanel_->setText(text);
    changesPanel_->setVisible(!text.isEmpty());
}
QString frmMain::status() const { return statusPanel_->text(); }
void frmMain::setProgress(int value) {
    // A progress bar paints itself at once on a new value; the window's next paint draws it instead.
    progressBar_->setUpdatesEnabled(false);
    progressBar_->setValue(value);
    progressBar_->setUpdatesEnabled(true);  // asks for that paint
}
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
void frmMain::setEmailEnabled(bool enabled) {
    for (MainCommand c : kEmailCommands) actionOf(c)->setEnabled(enabled);
}

void frmMain::mnuRefresh_Click() { presenter_.mnuRefresh_Click(); }
void frmMain::mnuEmail_Click() { presenter_.mnuEmail_Click(); }
void frmMain::mnuEmailPreview_Click() { presenter_.Command(MainCommand::EmailPreview, *this); }

void frmMain::showModal(QDialog& window) {
    runModal(window);
    activateWindow();
}

void frmMain::mnuOptions_Click() { presenter_.Command(MainCommand::Options, *this); }
void frmMain::mnuLogs_Click() { presenter_.Command(MainCommand::Logs, *this); }
void frmMain::mnuAbout_Click() { presenter_.Command(MainCommand::About, *this); }
void frmMain::mnuUpdates_Click() { presenter_.Command(MainCommand::Updates, *this); }
void frmMain::mnuClose_Click() { presenter_.Command(MainCommand::Close, *this); }
void frmMain::mnuContents_Click() { presenter_.Command(MainCommand::Contents, *this); }
void frmMain::mnuFAQs_Click() { presenter_.Command(MainCommand::FAQs, *this); }
void frmMain::mnuSupport_Click() { presenter_.Command(MainCommand::Support, *this); }

QString frmMain::helpFilePath() const { return QString::fromStdString(presenter_.helpFilePath()); }

namespace {
template <class Window>
void showWindow(App& app, frmMain& owner) {
    Window window(app, &owner);
    owner.showModal(window);
}
}  // namespace

void frmMain::showModalWindow(MainWindowKind window) {
    switch (window) {
        case MainWindowKind::Options:
            return showWindow<frmOptions>(app_, *this);
        case MainWindowKind::Logs:
            return showWindow<frmLogs>(app_, *this);
        case MainWindowKind::About:
            return showWindow<frmAbout>(app_, *this);
        case MainWindowKind::Updates:
            return showWindow<frmUpdates>(app_, *this);
        case MainWindowKind::EmailPreview:
            return showWindow<frmEmailPreview>(app_, *this);
    }
}

void frmMain::setStatusText(const std::string& text) { setStatus(QString::fromStdString(text)); }

void frmMain::openHelpTarget(const HelpTarget& target) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(target.path));
    if (!target.fragment.empty()) url.setFragment(QString::fromStdString(target.fragment));
    // xdg-open says whether a browser took the page; its answer is awaited without holding the window
    // (with no desktop it may wait for the browser to close).
    auto* opener = new QProcess(this);
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    const std::string path = target.path;
    connect(opener, &QProcess::finished, this, [this, opener, path](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) presenter_.HelpNotOpened(*this, path);
        opener->deleteLater();
    });
    connect(opener, &QProcess::errorOccurred, this, [this, opener, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        presenter_.HelpNotOpened(*this, path);
        opener->deleteLater();
    });
    opener->start("xdg-open", {url.toString(QUrl::FullyEncoded)});
}

void frmMain::openAddress(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void frmMain::closeMainWindow() { close(); }

void frmMain::restoreFromTray() { NotifyIcon_Activate(); }

void frmMain::mnuSysRestore_Click() { presenter_.Command(MainCommand::SysRestore, *this); }

void frmMain::NotifyIcon_Activate() { notifyIcon_->Restore(true); }

void frmMain::NotifyIcon_ContextMenu() {
    notifyIcon_->SetForeground(this);
    mnuSys_->popup(QCursor::pos());
}

}  // namespace nimbrel
