#include "qt/frmUpdates.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/product.h"
#include "qt/qt_ui.h"
#include "qt/support/modal_qt.h"
#include "qt/support/toolbar_qt.h"

namespace nimbrel {

namespace {
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}
}  // namespace

frmUpdates::frmUpdates(App& app, QWidget* parent) : frmUpdates(app, Product::fullVersion(), parent) {}

frmUpdates::frmUpdates(App& app, std::string installedVersion, QWidget* parent)
    : QDialog(parent), app_(app), presenter_(app, *this, reader_, std::move(installedVersion)) {
    ensureGuiResources();
    setObjectName("frmUpdates");
    setWindowTitle(UpdatesPresenter::kCaption);
    setModal(true);
    build();
}

frmUpdates::~frmUpdates() = default;

void frmUpdates::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Toolbar = makeKeyedToolbar(this, UpdatesPresenter::kToolbarButtons,
                               [this](const QString& key) { Toolbar_ButtonClick(key); });
    setToolbarImages(Toolbar);
    root->addWidget(Toolbar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 10);
    body->setSpacing(8);
    root->addLayout(body, 1);

    auto* versions = new QGridLayout;
    versions->setHorizontalSpacing(12);
    lblInstalled = label(UpdatesPresenter::kInstalledLabel, "lblInstalled", this);
    lblIVersion = label(QString(), "lblIVersion", this);
    lblCurrent = label(UpdatesPresenter::kAvailableLabel, "lblCurrent", this);
    lblCVersion = label(QString(), "lblCVersion", this);
    versions->addWidget(lblInstalled, 0, 0);
    versions->addWidget(lblIVersion, 0, 1);
    versions->addWidget(lblCurrent, 1, 0);
    versions->addWidget(lblCVersion, 1, 1);
    versions->setColumnStretch(1, 1);
    body->addLayout(versions);

    lblUpdate = label(QString(), "lblUpdate", this);
    QFont headline = lblUpdate->font();
    headline.setBold(true);
    lblUpdate->setFont(headline);
    body->addWidget(lblUpdate);

    auto* warning = new QHBoxLayout;
    warning->setSpacing(10);
    imgWarning = new QLabel(this);
    imgWarning->setObjectName("imgWarning");
    imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    imgWarning->setAlignment(Qt::AlignTop);
    lblWarning = label(QString(), "lblWarning", this);
    warning->addWidget(imgWarning, 0, Qt::AlignTop);
    warning->addWidget(lblWarning, 1);
    body->addLayout(warning);

    rtbChangeLog = new QTextEdit(this);
    rtbChangeLog->setObjectName("rtbChangeLog");
    rtbChangeLog->setReadOnly(true);
    rtbChangeLog->setAcceptRichText(false);
    rtbChangeLog->setLineWrapMode(QTextEdit::WidgetWidth);
    body->addWidget(rtbChangeLog, 1);
    lblInstalled->setBuddy(rtbChangeLog);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName("StatusBarPanel1");
    statusPanel_->setContentsMargins(4, 0, 0, 0);
    StatusBar->addWidget(statusPanel_, 1);
    statusPanel2_ = new QWidget(this);
    statusPanel2_->setObjectName("StatusBarPanel2");
    statusPanel2_->setFixedWidth(UpdatesPresenter::kProgressPanelWidth);
    auto* panel2 = new QHBoxLayout(statusPanel2_);
    panel2->setContentsMargins(2, 2, 2, 2);
    StatusBar->addPermanentWidget(statusPanel2_);
    root->addWidget(StatusBar);

    // Lives in the window until the first download moves it into the status bar's second panel.
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    resize(UpdatesPresenter::kWidth, UpdatesPresenter::kHeight);
}

void frmUpdates::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (loadStarted_) return;
    loadStarted_ = true;
    // Once the window shows: the check pumps events while it waits, and the window answers meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            presenter_.Form_Load();
            loaded_ = true;
        },
        Qt::QueuedConnection);
}

void frmUpdates::Toolbar_ButtonClick(const QString& key) {
    presenter_.Toolbar_ButtonClick(key.toStdString());
}

void frmUpdates::done(int result) {
    presenter_.Form_Unload();
    if (progressMoved_) {
        // Back where it came from.
        StatusBar->removeWidget(ProgressBar);
        ProgressBar->setParent(progressHome_);
        ProgressBar->hide();
        progressMoved_ = false;
    }
    QDialog::done(result);
}

QString frmUpdates::status() const { return statusPanel_->text(); }

void frmUpdates::setInstalledVersion(const std::string& text) { lblIVersion->setText(q(text)); }

void frmUpdates::setAvailableVersion(const std::string& text, bool bold, bool red) {
    QFont f = lblCVersion->font();
    f.setBold(bold);
    lblCVersion->setFont(f);
    QPalette p = lblCVersion->palette();
    p.setColor(QPalette::WindowText, red ? QColor(255, 0, 0) : palette().color(QPalette::WindowText));
    lblCVersion->setPalette(p);
    lblCVersion->setText(q(text));
}

void frmUpdates::setHeadline(const std::string& text) { lblUpdate->setText(q(text)); }
void frmUpdates::setWarning(const std::string& text) { lblWarning->setText(q(text)); }
void frmUpdates::setWarningPictureVisible(bool visible) { imgWarning->setVisible(visible); }
void frmUpdates::setChangeLogVisible(bool visible) { rtbChangeLog->setVisible(visible); }

void frmUpdates::appendChangeLog(const std::string& text) {
    QTextCursor c(rtbChangeLog->document());
    c.movePosition(QTextCursor::End);
    c.insertText(q(text));
    rtbChangeLog->moveCursor(QTextCursor::Start);
}

void frmUpdates::setDownloadEnabled(bool enabled) {
    if (QAction* a = findChild<QAction*>("ToolbarDownload")) a->setEnabled(enabled);
}

void frmUpdates::setStatus(const std::string& text) { statusPanel_->setText(q(text)); }

void frmUpdates::setProgress(int percent) { ProgressBar->setValue(percent); }

void frmUpdates::setProgressVisible(bool visible) {
    if (visible && !progressMoved_) {
        progressHome_ = ProgressBar->parentWidget();
        statusPanel2_->layout()->addWidget(ProgressBar);
        progressMoved_ = true;
    }
    ProgressBar->setVisible(visible);
}

std::optional<std::string> frmUpdates::askSavePath(const std::string& proposedName,
                                                   const std::string& pattern) {
    QFileDialog dialog(this, "Save As");
    dialog.setObjectName("CommonDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(q(pattern));
    dialog.setDefaultSuffix("exe");
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog.setDirectory(downloads.isEmpty() ? QDir::homePath() : downloads);
    dialog.selectFile(q(proposedName));
    if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(files.front()).toStdString();
}

void frmUpdates::unload() { close(); }

}  // namespace nimbrel
