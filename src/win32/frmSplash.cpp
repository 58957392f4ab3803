#include "win32/frmSplash.h"

#include "core/product.h"
#include "win32/resources.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

frmSplash::frmSplash(App& app, HWND owner) : presenter_(app, *this) {
    create(L"NimbrelSplash", widen(Product::productName()).c_str(), WS_POPUP,
           WS_EX_TOOLWINDOW | WS_EX_TOPMOST, owner, 100, 100);
    dpi_ = dpiOf(hwnd_);
    picture_ = loadPngBitmap(IDR_BANNER_PNG, &pictureSize_);
    fit();
    presenter_.Form_Load();
    centreOnOwner(hwnd_);
}

frmSplash::~frmSplash() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (picture_) DeleteObject(picture_);
    if (font_) DeleteObject(font_);
}

void frmSplash::showModal() {
    ShowWindow(hwnd_, SW_SHOW);
    presenter_.Shown();
    runModal(hwnd_);
}

void frmSplash::fit() {
    // The picture is drawn for 96 DPI: it grows with the screen's DPI (less where it would not fit the
    // work area), and the version label with its font in the same proportion.
    shown_ = fittingPictureSize(pictureSize_, dpi_, workAreaOf(hwnd_), 0, 0);
    if (font_) DeleteObject(font_);
    const double factor = pictureSize_.cx > 0 ? double(shown_.cx) / pictureSize_.cx : dpi_ / 96.0;
    font_ = makeFont(L"Arial Black", 12 * factor, true, 96, FW_BLACK);
}

RECT frmSplash::versionRect() const {
    const double factor = pictureSize_.cx > 0 ? double(shown_.cx) / pictureSize_.cx : 1.0;
    const TwipsRect& place = SplashPresenter::kVersionLabel;
    auto at = [&](double twips) { return int(twipsToPixels(twips, 96) * factor + 0.5); };
    return {at(place.left), at(place.top), at(place.left + place.width), at(place.top + place.height)};
}

bool frmSplash::loadPicture(const std::string& path) {
    // The system's decoder goes by the file's content, as the classic one does.
    SIZE size{};
    HBITMAP picture = loadPictureFile(widen(path), &size);
    if (!picture) return false;
    if (picture_) DeleteObject(picture_);
    picture_ = picture;
    pictureSize_ = size;
    fit();
    return true;
}

void frmSplash::showPicture() {
    pictureShown_ = true;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void frmSplash::fitToPicture() {
    SetWindowPos(hwnd_, nullptr, 0, 0, shown_.cx, shown_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmSplash::setVersionText(const std::string& text) {
    version_ = widen(text);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void frmSplash::startTimer() {
    SetTimer(hwnd_, kTimerId, SplashPresenter::kIntervalMs, nullptr);
    timerRunning_ = true;
}

void frmSplash::stopTimer() {
    KillTimer(hwnd_, kTimerId);
    timerRunning_ = false;
}

void frmSplash::closeWindow() { endModal(hwnd_); }

void frmSplash::paint(HDC dc) {
    if (pictureShown_ && picture_) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, picture_);
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, 0, 0, shown_.cx, shown_.cy, memory, 0, 0, pictureSize_.cx, pictureSize_.cy, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    // The version label's place on the banner, scaled with the picture.
    RECT label = versionRect();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xea, 0xf6, 0xfa));
    HGDIOBJ oldFont = SelectObject(dc, font_);
    DrawTextW(dc, version_.c_str(), int(version_.size()), &label,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

LRESULT frmSplash::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DPICHANGED:
            dpi_ = HIWORD(wParam);
            fit();
            fitToPicture();
            centreOnOwner(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_TIMER:
            if (wParam == kTimerId) {
                presenter_.CloseMe();
                return 0;
            }
            break;
        case WM_CHAR:
            // Only keys that type a character get here (letters, digits, Space, Enter, Escape...).
            if (presenter_.KeyPress(true)) return 0;
            break;
        case WM_KEYDOWN:
            presenter_.KeyPress(false);
            break;
        default:
            break;
    }
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
