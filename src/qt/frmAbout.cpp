#include "qt/frmAbout.h"

#include <QAction>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "core/procedure.h"
#include "qt/qt_ui.h"
#include "qt/support/toolbar_qt.h"

namespace nimbrel {

namespace {
QLabel* arialLabel(const QString& text, const char* name, QWidget* parent, int points, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f("Arial");
    f.setPointSize(points);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
}  // namespace

QString frmAbout::warningText() { return QString::fromStdString(AboutPresenter::WarningText()); }

frmAbout::frmAbout(App& app, QWidget* parent) : QDialog(parent), presenter_(app, *this) {
    ensureGuiResources();
    setObjectName("frmAbout");
    setWindowTitle("About");
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Toolbar = makeKeyedToolbar(this, AboutPresenter::kToolbarButtons,
                               [this](const QString& key) { Toolbar_ButtonClick(key); });
    root->addWidget(Toolbar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(14, 12, 14, 14);
    body->setSpacing(14);
    root->addLayout(body, 1);

    imgPicture = new QLabel(this);
    imgPicture->setObjectName("imgPicture");
    imgPicture->setPixmap(
        QPixmap(":/nimbrel/nimbrel.png").scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgPicture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    body->addWidget(imgPicture, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    body->addLayout(column, 1);

    auto* fraDetails = new QGroupBox(this);
    fraDetails->setObjectName("fraDetails");
    auto* details = new QVBoxLayout(fraDetails);
    lblProductName = arialLabel("Product", "lblProductName", fraDetails, 16, true);
    lblVersion = arialLabel("Version", "lblVersion", fraDetails, 10);
    lblDesc = arialLabel("Description", "lblDesc", fraDetails, 10);
    lblCopyright = arialLabel("COPYRIGHT", "lblCopyright", fraDetails, 9);
    for (QLabel* l : {lblProductName, lblVersion, lblDesc, lblCopyright}) details->addWidget(l);
    column->addWidget(fraDetails);

    auto* fraWarning = new QGroupBox(this);
    fraWarning->setObjectName("fraWarning");
    auto* warning = new QVBoxLayout(fraWarning);
    lblWarning = arialLabel(warningText(), "lblWarning", fraWarning, 8);
    warning->addWidget(lblWarning);
    column->addWidget(fraWarning);

    for (QLabel* l : {lblProductName, lblVersion, lblDesc, lblCopyright, lblWarning}) l->setFixedWidth(360);
    root->setSizeConstraint(QLayout::SetFixedSize);
    presenter_.Form_Load();
}

void frmAbout::setToolbarImages() { nimbrel::setToolbarImages(Toolbar); }
void frmAbout::setProductName(const std::string& text) {
    lblProductName->setText(QString::fromStdString(text));
}
void frmAbout::setVersion(const std::string& text) { lblVersion->setText(QString::fromStdString(text)); }
void frmAbout::setDescription(const std::string& text) { lblDesc->setText(QString::fromStdString(text)); }
void frmAbout::setCopyright(const std::string& text) { lblCopyright->setText(QString::fromStdString(text)); }
void frmAbout::closeWindow() { accept(); }
void frmAbout::openWebAddress(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void frmAbout::Toolbar_ButtonClick(const QString& key) { presenter_.Toolbar_ButtonClick(key.toStdString()); }

}  // namespace nimbrel
