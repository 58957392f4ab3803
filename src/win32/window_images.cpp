// Pictures: the built-in PNGs and icons, picture files, and the toolbars' pictures by key.
#include <windows.h>

#include "win32/window_support.h"
#undef MessageBox  // the core has a MessageBox of its own

#include <objidl.h>
#include <shlwapi.h>
// GDI+ decodes the built-in PNGs and any picture file the splash is given.
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "win32/resources.h"

namespace nimbrel::win32 {

namespace {

// The 32-bit pixels (blue, green, red, alpha; top row first) of an icon's colour image.
std::vector<uint32_t> iconPixels(HICON icon, int size) {
    std::vector<uint32_t> pixels(size_t(size) * size);
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(nullptr);
    const bool read = info.hbmColor &&
                      GetDIBits(dc, info.hbmColor, 0, UINT(size), pixels.data(), &bi, DIB_RGB_COLORS) == size;
    ReleaseDC(nullptr, dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (!read) return {};
    // An image without an alpha channel is opaque.
    if (std::none_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }))
        for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
}

// Each target pixel the average of the source area it covers, colours weighted by their alpha.
std::vector<uint32_t> areaAverage(const std::vector<uint32_t>& source, int from, int to) {
    // Per target column (and row): the source pixels it covers with their shares.
    struct Share {
        int index;
        double weight;
    };
    auto spans = std::vector<std::vector<Share>>(size_t(to));
    const double step = double(from) / to;
    for (int t = 0; t < to; ++t) {
        const double start = t * step, end = start + step;
        for (int i = int(start); i < from && i < end; ++i) {
            const double w = std::min<double>(end, i + 1) - std::max<double>(start, i);
            if (w > 0) spans[size_t(t)].push_back({i, w / step});
        }
    }
    std::vector<uint32_t> out(size_t(to) * to);
    for (int y = 0; y < to; ++y) {
        for (int x = 0; x < to; ++x) {
            double sum[4] = {};
            for (const Share& row : spans[size_t(y)]) {
                for (const Share& column : spans[size_t(x)]) {
                    const uint32_t p = source[size_t(row.index) * from + size_t(column.index)];
                    const double w = row.weight * column.weight, alpha = (p >> 24) / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += w * alpha * ((p >> (8 * c)) & 0xFF);
                    sum[3] += w * alpha;
                }
            }
            uint32_t p = 0;
            if (sum[3] > 0) {
                for (int c = 0; c < 3; ++c)
                    p |= uint32_t(std::clamp(sum[c] / sum[3] + 0.5, 0.0, 255.0)) << (8 * c);
                p |= uint32_t(std::clamp(sum[3] * 255.0 + 0.5, 0.0, 255.0)) << 24;
            }
            out[size_t(y) * to + size_t(x)] = p;
        }
    }
    return out;
}

HICON iconFromPixels(const std::vector<uint32_t>& pixels, int size) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour) return nullptr;
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    // All zero: the alpha channel alone decides what shows.
    std::vector<uint8_t> maskBits(size_t((size + 15) / 16 * 2) * size, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(colour);
    if (mask) DeleteObject(mask);
    return icon;
}

}  // namespace

HICON loadIconScaledDown(HINSTANCE instance, int resource, int size) {
    // The system's stretch to a size the icon does not hold leaves streaks: the new size is made from the
    // largest image by averaging.
    constexpr int kLargest = 256;
    if (size < kLargest) {
        HICON largest =
            HICON(LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, kLargest, kLargest, 0));
        if (largest) {
            const std::vector<uint32_t> source = iconPixels(largest, kLargest);
            DestroyIcon(largest);
            if (!source.empty())
                if (HICON icon = iconFromPixels(areaAverage(source, kLargest, size), size)) return icon;
        }
    }
    return HICON(LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, 0));
}

namespace {

void startGdiplus() {
    static ULONG_PTR token = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
}

IStream* resourceStream(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return nullptr;
    return SHCreateMemStream(static_cast<const BYTE*>(bytes), SizeofResource(nullptr, found));
}

// Draws the picture at the given size into a 32-bit bitmap with its alpha.
Gdiplus::Bitmap* resized(Gdiplus::Bitmap& source, int width, int height) {
    auto* out = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics g(out);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(&source, 0, 0, width, height);
    return out;
}

HBITMAP toBitmap(Gdiplus::Bitmap& picture, SIZE* size) {
    HBITMAP bitmap = nullptr;
    if (picture.GetLastStatus() != Gdiplus::Ok ||
        picture.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bitmap) != Gdiplus::Ok)
        return nullptr;
    if (size) *size = {LONG(picture.GetWidth()), LONG(picture.GetHeight())};
    return bitmap;
}

}  // namespace

HBITMAP loadPngBitmap(int resourceId, SIZE* size) {
    startGdiplus();
    IStream* stream = resourceStream(resourceId);
    if (!stream) return nullptr;
    HBITMAP bitmap = nullptr;
    {
        Gdiplus::Bitmap picture(stream);
        bitmap = toBitmap(picture, size);
    }
    stream->Release();
    return bitmap;
}

HICON loadPngIcon(int resourceId, int size) {
    startGdiplus();
    IStream* stream = resourceStream(resourceId);
    if (!stream) return nullptr;
    HICON icon = nullptr;
    {
        Gdiplus::Bitmap picture(stream);
        if (picture.GetLastStatus() == Gdiplus::Ok) {
            Gdiplus::Bitmap* sized = resized(picture, size, size);
            sized->GetHICON(&icon);
            delete sized;
        }
    }
    stream->Release();
    return icon;
}

HBITMAP loadPictureFile(const std::wstring& path, SIZE* size) {
    startGdiplus();
    Gdiplus::Bitmap picture(path.c_str());
    return toBitmap(picture, size);
}

SIZE bitmapSize(HBITMAP bitmap) {
    BITMAP b{};
    if (!bitmap || !GetObjectW(bitmap, sizeof b, &b)) return {0, 0};
    return {b.bmWidth, b.bmHeight};
}

int toolbarPictureOf(std::string_view key) {
    if (key == "Save") return IDR_ICON_SAVE;
    if (key == "Close") return IDR_ICON_CLOSE;
    if (key == "Website") return IDR_ICON_WEBSITE;
    if (key == "Open") return IDR_ICON_OPEN;
    if (key == "Current") return IDR_ICON_CURRENT;
    if (key == "Clear") return IDR_ICON_CLEAR;
    if (key == "Download") return IDR_ICON_DOWNLOAD;
    if (key == "Compare") return IDR_ICON_COMPARE;
    return 0;
}

}  // namespace nimbrel::win32
