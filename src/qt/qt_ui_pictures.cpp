// The program's built-in pictures as its windows take them. The icon is read from its picture only
// when something draws it: the window system of a desktop asks for it as the window appears, a platform
// without window decorations never does. The banner comes as the pixels themselves, stored
// uncompressed in the program by the build (resources/raw_picture.cpp): it is drawn from where it lies,
// with nothing to decode.
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <cstdint>
#include <cstring>
#include <memory>

#include "qt/qt_ui.h"

namespace nimbrel {

namespace {

class FileIconOnDemand : public QIconEngine {
public:
    explicit FileIconOnDemand(QString file) : file_(std::move(file)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Asked as the icon is set: that the picture is there is answer enough until it is drawn.
    bool isNull() override { return loaded_ ? loaded_->isNull() : !QFile::exists(file_); }
    QString key() const override { return QStringLiteral("nimbrel-file-on-demand"); }
    QIconEngine* clone() const override { return new FileIconOnDemand(file_); }

private:
    QIcon& icon() {
        if (!loaded_) loaded_ = std::make_unique<QIcon>(file_);
        return *loaded_;
    }

    QString file_;
    std::unique_ptr<QIcon> loaded_;
};

quint32 le32(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The picture of a "NBPIXEL1" resource, over the program's own bytes; a null image when the resource
// is missing, compressed or malformed.
QImage pixelsOf(const QString& name) {
    constexpr qint64 kHeader = 20;
    const QResource r(name);
    if (!r.isValid() || r.compressionAlgorithm() != QResource::NoCompression || r.size() < kHeader) return {};
    const uchar* d = r.data();
    if (std::memcmp(d, "NBPIXEL1", 8) != 0) return {};
    const quint32 w = le32(d + 8), h = le32(d + 12), alpha = le32(d + 16);
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || r.size() != kHeader + qint64(w) * h * 4) return {};
    const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage view(d + kHeader, int(w), int(h), qsizetype(w) * 4, format);
    // Rows must start on 32-bit boundaries to be drawn in place; elsewhere they are copied once.
    return reinterpret_cast<std::uintptr_t>(d + kHeader) % 4 == 0 ? view : view.copy();
}

}  // namespace

QPixmap bannerPixmap() {
    ensureGuiResources();
    static const QPixmap* banner = [] {
        const QImage pixels = pixelsOf(QStringLiteral(":/nimbrel/banner.pixels"));
        return new QPixmap(pixels.isNull() ? QPixmap(QStringLiteral(":/nimbrel/banner.png"))
                                           : QPixmap::fromImage(pixels));
    }();
    return *banner;
}

QIcon programIcon() {
    ensureGuiResources();
    // Kept to the end of the process: windows may hold copies until their last moment.
    static const QIcon* icon = new QIcon(new FileIconOnDemand(QStringLiteral(":/nimbrel/nimbrel.png")));
    return *icon;
}

}  // namespace nimbrel
