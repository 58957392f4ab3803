#include "qt/frmSplash.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

#include "core/procedure.h"
#include "core/product.h"
#include "qt/qt_ui.h"
#include "qt/support/twips_qt.h"

namespace nimbrel {

frmSplash::frmSplash(App& app, QWidget* parent) : QDialog(parent), presenter_(app, *this) {
    ensureGuiResources();
    setObjectName("frmSplash");
    setWindowTitle(QString::fromStdString(Product::productName()));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModal(true);

    image_ = new QLabel(this);
    image_->setObjectName("imgBanner");
    image_->setPixmap(bannerPixmap());
    image_->hide();

    lblVersion_ = new QLabel("Version", this);
    lblVersion_->setObjectName("lblVersion");
    QFont font("Arial Black");
    font.setPointSize(12);
    font.setWeight(QFont::Black);
    lblVersion_->setFont(font);
    lblVersion_->setStyleSheet("QLabel { color: #eaf6fa; background: transparent; }");
    const QScreen* s = screen();
    const TwipsRect& place = SplashPresenter::kVersionLabel;
    lblVersion_->setGeometry(twips::toPixelsX(place.left, s), twips::toPixelsY(place.top, s),
                             twips::toPixelsX(place.width, s), twips::toPixelsY(place.height, s));

    tmrSplash_.setObjectName("tmrSplash");
    tmrSplash_.setInterval(kIntervalMs);
    tmrSplash_.setSingleShot(true);
    connect(&tmrSplash_, &QTimer::timeout, this, [this] { presenter_.CloseMe(); });

    resize(image_->pixmap().size());
    presenter_.Form_Load();
}

bool frmSplash::loadPicture(const std::string& path) {
    // The picture loader goes by the file's content, as the classic one does.
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return false;
    image_->setPixmap(QPixmap::fromImage(picture));
    return true;
}

void frmSplash::showPicture() {
    image_->move(0, 0);
    image_->resize(image_->pixmap().size());
    image_->show();
    lblVersion_->raise();
}

void frmSplash::fitToPicture() { setFixedSize(image_->pixmap().size()); }
void frmSplash::setVersionText(const std::string& text) {
    lblVersion_->setText(QString::fromStdString(text));
}
void frmSplash::startTimer() { tmrSplash_.start(); }
void frmSplash::stopTimer() { tmrSplash_.stop(); }
void frmSplash::closeWindow() { done(QDialog::Accepted); }

void frmSplash::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    presenter_.Shown();
}

void frmSplash::keyPressEvent(QKeyEvent* e) {
    if (presenter_.KeyPress(!e->text().isEmpty())) {
        e->accept();
        return;
    }
    e->ignore();
}

}  // namespace nimbrel
