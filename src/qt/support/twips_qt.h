#pragma once
// Design sizes are in twips (1/1440 inch); the screen's DPI turns them into pixels.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace nimbrel::twips {

inline constexpr double kPerInch = 1440.0;

inline double dpiX(const QScreen* s = nullptr) {
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}
inline double dpiY(const QScreen* s = nullptr) {
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
inline int toPixelsX(double tw, const QScreen* s = nullptr) {
    return int(std::lround(tw * dpiX(s) / kPerInch));
}
inline int toPixelsY(double tw, const QScreen* s = nullptr) {
    return int(std::lround(tw * dpiY(s) / kPerInch));
}
inline double fromPixelsX(int px, const QScreen* s = nullptr) { return px * kPerInch / dpiX(s); }
inline double fromPixelsY(int px, const QScreen* s = nullptr) { return px * kPerInch / dpiY(s); }

}  // namespace nimbrel::twips
