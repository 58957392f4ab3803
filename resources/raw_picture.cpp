// Build tool: turns a PNG into the pixels the windows show, so that the program maps them instead of
// decoding the PNG at every start. Output: "NBPIXEL1", width and height (32-bit little-endian), then
// the rows in QImage::Format_RGB32 (or ARGB32_Premultiplied where the picture has alpha), top first.
//   raw_picture IN.png OUT.pixels
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: raw_picture IN.png OUT.pixels\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "raw_picture: cannot read %s\n", argv[1]);
        return 1;
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "raw_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    auto u32 = [](quint32 v) {
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        return QByteArray(b, 4);
    };
    QByteArray bytes("NBPIXEL1", 8);
    bytes +=
        u32(quint32(image.width())) + u32(quint32(image.height())) + u32(image.hasAlphaChannel() ? 1 : 0);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return out.write(bytes) == bytes.size() && out.flush() ? 0 : 1;
}
