// The About window.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

TEST_F(Win32Windows, AboutShowsTheProductAndVersionAndCloses) {
    startAndRun();
    std::wstring product, version, description, copyright, warning;
    int toolbarButtons = 0;
    setModalShownHook([&](HWND hwnd) {
        auto* about = windowObject<frmAbout>(hwnd);
        if (!about) return;
        product = windowText(about->lblProductName());
        version = windowText(about->lblVersion());
        description = windowText(about->lblDesc());
        copyright = windowText(about->lblCopyright());
        warning = windowText(about->lblWarning());
        toolbarButtons = int(SendMessageW(about->toolbar(), TB_BUTTONCOUNT, 0, 0));
        // The details stand in one frame, the warning in another below it.
        auto rectOf = [](HWND w) {
            RECT r{};
            GetWindowRect(w, &r);
            return r;
        };
        auto within = [](const RECT& in, const RECT& out) {
            return in.left > out.left && in.top > out.top && in.right < out.right && in.bottom < out.bottom;
        };
        ASSERT_NE(about->fraDetails(), nullptr);
        ASSERT_NE(about->fraWarning(), nullptr);
        for (HWND l :
             {about->lblProductName(), about->lblVersion(), about->lblDesc(), about->lblCopyright()}) {
            EXPECT_TRUE(within(rectOf(l), rectOf(about->fraDetails())));
            EXPECT_FALSE(within(rectOf(l), rectOf(about->fraWarning())));
        }
        EXPECT_TRUE(within(rectOf(about->lblWarning()), rectOf(about->fraWarning())));
        EXPECT_LE(rectOf(about->fraDetails()).bottom, rectOf(about->fraWarning()).top);
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);  // Escape closes, as Close does
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
    EXPECT_EQ(product, L"Nimbrel");
    EXPECT_EQ(version, widen("Version: " + App::fullVersion()));
    EXPECT_EQ(description, widen(App::fileDescription()));
    EXPECT_EQ(copyright, widen(App::copyright()));
    EXPECT_EQ(warning, widen(AboutPresenter::WarningText()));
    EXPECT_EQ(toolbarButtons, 2);
    EXPECT_EQ(topModal(), nullptr);
}

// An icon's colour pixels (blue, green, red, alpha; top row first).
std::vector<uint32_t> pixelsOf(HICON icon, int& size) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    size = bm.bmWidth;
    std::vector<uint32_t> pixels(size_t(size) * size);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, UINT(size), pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

// The picture at the DPI's size, made from the 256-pixel image cleanly: every opaque pixel's colour lies
// within the colours of the part of the 256 image it covers (no streak of a colour not there).
TEST_F(Win32Windows, AboutsPictureIsScaledFromTheLargestImageWithoutStreaks) {
    startAndRun();
    int wanted = 0, size = 0, largestSize = 0;
    std::vector<uint32_t> shown;
    setModalShownHook([&](HWND hwnd) {
        auto* about = windowObject<frmAbout>(hwnd);
        if (!about) return;
        wanted = scaled(96, dpiOf(hwnd));
        shown = pixelsOf(HICON(SendMessageW(about->imgPicture(), STM_GETICON, 0, 0)), size);
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
    HICON largestIcon =
        HICON(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_NIMBREL), IMAGE_ICON, 256, 256, 0));
    const std::vector<uint32_t> largest = pixelsOf(largestIcon, largestSize);
    DestroyIcon(largestIcon);
    ASSERT_EQ(largestSize, 256);
    ASSERT_EQ(size, wanted);
    int outside = 0, opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t p = shown[size_t(y) * size + size_t(x)];
            if ((p >> 24) != 255) continue;  // the rounded corners' edge blends with the background
            ++opaque;
            const int x0 = x * 256 / size, x1 = ((x + 1) * 256 + size - 1) / size;
            const int y0 = y * 256 / size, y1 = ((y + 1) * 256 + size - 1) / size;
            for (int c = 0; c < 3; ++c) {
                int low = 255, high = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const int v = int((largest[size_t(sy) * 256 + size_t(sx)] >> (8 * c)) & 0xFF);
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const int v = int((p >> (8 * c)) & 0xFF);
                if (v < low - 2 || v > high + 2) {
                    ++outside;
                    break;
                }
            }
        }
    }
    EXPECT_GT(opaque, size * size / 2);
    EXPECT_EQ(outside, 0) << "of " << opaque << " opaque pixels at " << size << " px";
}

// Website opens the address through the shell, maximised: here the address is a program that writes the
// show command it was started with.
TEST_F(Win32Windows, AboutsWebsiteOpensTheAddressMaximised) {
    std::string probe = "Z:" NIMBREL_TEST_SHOW_PROBE;
    std::replace(probe.begin(), probe.end(), '/', '\\');
    const fs::path copy = folder / "website.exe";
    fs::copy_file(fs::path(probe), copy);
    startAndRun();
    app.config.vendorUrl = copy.string();
    setModalShownHook([&](HWND hwnd) {
        auto* about = windowObject<frmAbout>(hwnd);
        if (!about) return;
        about->Toolbar_ButtonClick("Website");
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
    const fs::path written = folder / "website.exe.txt";
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(written) && fs::file_size(written) > 0; }, 1000));
    std::ifstream in(written);
    int show = -2;
    in >> show;
    EXPECT_EQ(show, SW_SHOWMAXIMIZED);
}

TEST_F(Win32Windows, EnterAndEscapeCloseAbout) {
    startAndRun();
    for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
        bool closed = false;
        std::wstring closeTip, websiteTip;
        setModalShownHook([&](HWND hwnd) {
            auto* about = windowObject<frmAbout>(hwnd);
            if (!about) return;
            closeTip = toolTipOf(hwnd, about->toolbar(), frmAbout::kFirstToolbarCommand);
            websiteTip = toolTipOf(hwnd, about->toolbar(), frmAbout::kFirstToolbarCommand + 1);
            press({key});
            closed = pumpUntil([&] { return !IsWindow(hwnd); });
        });
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
        EXPECT_TRUE(closed) << key;
        EXPECT_EQ(closeTip, L"Close (Enter, Esc)");
        EXPECT_EQ(websiteTip, L"Website (Alt+W)");
        EXPECT_EQ(topModal(), nullptr);
    }
}

}  // namespace
}  // namespace nimbrel::win32
