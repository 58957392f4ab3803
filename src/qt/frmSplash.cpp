#include "qt/frmSplash.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

#include "core/app.h"
#include "core/procedure.h"
#include "qt/qt_ui.h"
#include "qt/support/twips_qt.h"

namespace nimbrel {

namespace {
// The version label's design place and size, in twips.
constexpr double kLabelLeft = 7920, kLabelTop = 2280, kLabelWidth = 3405, kLabelHeight = 345;
// The classic run-time error for a file that holds no picture.
constexpr int32_t kInvalidPicture = 481;
}  // namespace

frmSplash::frmSplash(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    ensureGuiResources();
    setObjectName("frmSplash");
    setWindowTitle(QString::fromStdString(App::productName()));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModal(true);

    image_ = new QLabel(this);
    image_->setObjectName("imgBanner");
    image_->setPixmap(QPixmap(":/nimbrel/banner.png"));
    image_->hide();

    lblVersion_ = new QLabel("Version", this);
    lblVersion_->setObjectName("lblVersion");
    QFont font("Arial Black");
    font.setPointSize(12);
    font.setWeight(QFont::Black);
    lblVersion_->setFont(font);
    lblVersion_->setStyleSheet("QLabel { color: #eaf6fa; background: transparent; }");
    const QScreen* s = screen();
    lblVersion_->setGeometry(twips::toPixelsX(kLabelLeft, s), twips::toPixelsY(kLabelTop, s),
                             twips::toPixelsX(kLabelWidth, s), twips::toPixelsY(kLabelHeight, s));

    tmrSplash_.setObjectName("tmrSplash");
    tmrSplash_.setInterval(kIntervalMs);
    tmrSplash_.setSingleShot(true);
    connect(&tmrSplash_, &QTimer::timeout, this, &frmSplash::CloseMe);

    resize(image_->pixmap().size());
    Form_Load();
}

void frmSplash::Form_Load() {
    Procedure proc{app_, "frmSplash.Form_Load"};
    proc.run([&](Step& step) {
        const std::string path = app_.join(app_.facts.programFolder, "banner.jpg");
        step([&] {
            const auto attributes = app_.platform.fs.attributes(path);
            if (!attributes || (*attributes & platform::attr::kDirectory)) return;
            // The picture loader goes by the file's content, as the classic one does.
            QImageReader reader(QString::fromStdString(path));
            reader.setDecideFormatFromContent(true);
            const QImage picture = reader.read();
            if (picture.isNull()) platform::raise(kInvalidPicture, "Invalid picture");
            image_->setPixmap(QPixmap::fromImage(picture));
        });
        step([&] {
            image_->move(0, 0);
            image_->resize(image_->pixmap().size());
            image_->show();
            lblVersion_->raise();
        });
        step([&] { setFixedSize(image_->pixmap().size()); });
        step([&] { lblVersion_->setText(QString::fromStdString("Version " + App::fullVersion())); });
    });
}

void frmSplash::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    tmrSplash_.start();
}

void frmSplash::keyPressEvent(QKeyEvent* e) {
    // Only keys that type a character close it (letters, digits, Space, Enter, Escape...), not Shift,
    // the arrows or the function keys.
    if (!e->text().isEmpty()) {
        e->accept();
        CloseMe();
        return;
    }
    e->ignore();
}

void frmSplash::CloseMe() {
    tmrSplash_.stop();
    done(QDialog::Accepted);
}

}  // namespace nimbrel
