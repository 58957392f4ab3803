// Every window within its screen's work area and at its DPI.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

// The x of each row's colon in the pane (the control's own measure), with the row's label.
std::vector<std::pair<std::wstring, int>> colonPositions(HWND pane, const std::wstring& text) {
    std::wstring flat;  // the control counts a line end as one character
    for (wchar_t c : text)
        if (c != L'\n') flat += c;
    std::vector<std::pair<std::wstring, int>> out;
    for (size_t start = 0; start < flat.size();) {
        size_t end = flat.find(L'\r', start);
        if (end == std::wstring::npos) end = flat.size();
        const std::wstring line = flat.substr(start, end - start);
        if (const size_t colon = line.find(L"\t:"); colon != std::wstring::npos) {
            POINTL at{};
            SendMessageW(pane, EM_POSFROMCHAR, WPARAM(&at), LPARAM(start + colon + 1));
            out.emplace_back(line.substr(0, line.find(L'\t')), int(at.x));
        }
        start = end + 1;
    }
    return out;
}

TEST_F(Win32Windows, TheMainWindowFitsTheWorkAreaAndTheColonsStandInOneColumn) {
    startAndRun();
    RECT window{};
    GetWindowRect(main().hwnd(), &window);
    const RECT work = workAreaOf(main().hwnd());
    EXPECT_TRUE(inside(window, work)) << window.left << "," << window.top << " " << window.right << ","
                                      << window.bottom << " at " << dpiOf(main().hwnd()) << " DPI";
    // The picture grows with the DPI as far as the work area lets it, in proportion.
    RECT pic{};
    GetWindowRect(main().picture1(), &pic);
    const double ratio = double(pic.right - pic.left) / (pic.bottom - pic.top);
    EXPECT_NEAR(ratio, 964.0 / 424.0, 0.02);
    const auto colons = colonPositions(main().txtOutput(), main().pane().text());
    ASSERT_GT(colons.size(), 30u);
    for (const auto& [label, x] : colons)
        EXPECT_EQ(x, colons.front().second) << narrow(label) << " at " << dpiOf(main().hwnd()) << " DPI";
    // The column is at two inches (the fourth half-inch stop), at any DPI; where the window had to shrink,
    // the pane's text shrinks with it.
    WPARAM num = 0;
    LPARAM den = 0;
    SendMessageW(main().txtOutput(), EM_GETZOOM, WPARAM(&num), LPARAM(&den));
    const double zoom = num && den ? double(num) / double(den) : 1.0;
    EXPECT_NEAR(colons.front().second, 2 * dpiOf(main().hwnd()) * zoom, 4);
    // The rule lines fit the pane: nothing of the log is wrapped onto a line of its own.
    const std::wstring text = main().pane().text();
    const LRESULT lines = SendMessageW(main().txtOutput(), EM_GETLINECOUNT, 0, 0);
    EXPECT_EQ(size_t(lines), size_t(std::count(text.begin(), text.end(), L'\n')) + 1);
}

TEST(OutputPaneTabs, ARowReachesTheStopItsLabelReachesAt96Dpi) {
    // The label ends at 1478 twips at 96 DPI: its first TAB goes to the 1440 + 720 stop.
    EXPECT_EQ(OutputPane::RowTabStops(1478, 1478).front(), 2160);
    // A little narrower at another DPI (1430): still that stop, not the one at 1440.
    EXPECT_EQ(OutputPane::RowTabStops(1478, 1430).front(), 2160);
    // A little wider (2170, past the stop): a stop just after it, then the stop after 2160.
    const std::vector<int> wider = OutputPane::RowTabStops(1478, 2170);
    EXPECT_EQ(wider[0], 2185);
    EXPECT_EQ(wider[1], 2880);
    EXPECT_EQ(int(wider.size()), OutputPane::kTabStops);
}

TEST_F(Win32Windows, EveryWindowFitsTheWorkArea) {
    for (int i = 0; i < 3; ++i) savedLog("NB-2025010" + std::to_string(i + 1) + "-090000.log", "one\r\n");
    startAndRun();
    std::vector<std::wstring> checked;
    auto check = [&](HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        checked.push_back(windowText(hwnd));
        EXPECT_TRUE(inside(r, workAreaOf(hwnd))) << narrow(windowText(hwnd)) << ": " << r.left << "," << r.top
                                                 << " " << r.right << "," << r.bottom;
        // Every control lies inside its window's client area.
        RECT client{};
        GetClientRect(hwnd, &client);
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c)) continue;
            RECT cr{};
            GetWindowRect(c, &cr);
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&cr), 2);
            EXPECT_TRUE(inside(cr, client))
                << narrow(windowText(hwnd)) << " control " << narrow(windowText(c));
        }
    };
    setModalShownHook([&](HWND hwnd) {
        check(hwnd);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    for (MainCommand c : {MainCommand::Options, MainCommand::About})
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(c), 0);
    withLogsList([&](frmLogs& logs) {
        check(logs.hwnd());
        windowOverList = [&](HWND hwnd) {
            check(hwnd);
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        };
        for (const char* key : {"Open", "Current", "Compare"})
            SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf(key), 0);
    });
    EXPECT_EQ(checked.size(), 6u);
}

TEST_F(Win32Windows, TheSplashScalesPictureAndLabelTogether) {
    const int dpi = dpiOf(nullptr);
    frmSplash splash(app);
    const SIZE shown = splash.shownSize();
    const RECT work = workAreaOf(splash.hwnd());
    const double factor = shown.cx / 960.0;
    EXPECT_NEAR(double(shown.cy) / shown.cx, 420.0 / 960.0, 0.01);
    EXPECT_LE(factor, dpi / 96.0 + 0.001);
    EXPECT_LE(shown.cx, work.right - work.left);
    RECT window{};
    GetWindowRect(splash.hwnd(), &window);
    EXPECT_EQ(window.right - window.left, shown.cx);
    EXPECT_EQ(window.bottom - window.top, shown.cy);
    // The whole version text fits its label: the label and its font grow alike.
    const RECT label = splash.versionRect();
    HDC dc = GetDC(splash.hwnd());
    HGDIOBJ old = SelectObject(dc, splash.versionFont());
    RECT need{0, 0, 0, 0};
    const std::wstring text = widen("Version " + App::fullVersion());
    DrawTextW(dc, text.c_str(), int(text.size()), &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(splash.hwnd(), dc);
    EXPECT_LE(need.right, label.right - label.left) << "at " << dpi << " DPI";
    EXPECT_LE(need.bottom, label.bottom - label.top + 2) << "at " << dpi << " DPI";
    EXPECT_NEAR(label.left, 7920 / 15.0 * factor, 1.0);
}

TEST_F(Win32Windows, AWindowMovedToAScreenOfAnotherDpiFollowsIt) {
    startAndRun();
    const int dpi = dpiOf(main().hwnd());
    const int other = dpi == 96 ? 192 : 96;
    RECT before{}, after{};
    GetWindowRect(main().picture1(), &before);
    RECT suggested{};
    GetWindowRect(main().hwnd(), &suggested);
    SendMessageW(main().hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other), LPARAM(&suggested));
    GetWindowRect(main().picture1(), &after);
    if (other > dpi) {
        EXPECT_GT(after.right - after.left, before.right - before.left);
    } else {
        EXPECT_LT(after.right - after.left, before.right - before.left);
    }
    RECT window{};
    GetWindowRect(main().hwnd(), &window);
    EXPECT_TRUE(inside(window, workAreaOf(main().hwnd())));
    SendMessageW(main().hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));

    // A secondary window lays its controls out again in proportion, text included.
    int fontBefore = 0, fontAfter = 0, widthBefore = 0, widthAfter = 0;
    setModalShownHook([&](HWND hwnd) {
        auto* options = windowObject<frmOptions>(hwnd);
        if (!options) return;
        auto fontHeight = [&] {
            LOGFONTW lf{};
            GetObjectW(HFONT(SendMessageW(options->checkBox(Setting::LogTimers), WM_GETFONT, 0, 0)),
                       sizeof lf, &lf);
            return std::abs(int(lf.lfHeight));
        };
        RECT r{};
        GetWindowRect(options->checkBox(Setting::LogTimers), &r);
        fontBefore = fontHeight();
        widthBefore = r.right - r.left;
        RECT where{};
        GetWindowRect(hwnd, &where);
        SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(other, other), LPARAM(&where));
        GetWindowRect(options->checkBox(Setting::LogTimers), &r);
        fontAfter = fontHeight();
        widthAfter = r.right - r.left;
        GetWindowRect(hwnd, &where);
        EXPECT_TRUE(inside(where, workAreaOf(hwnd)));
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Options), 0);
    EXPECT_NEAR(double(fontAfter) / fontBefore, double(other) / dpi, 0.2);
    EXPECT_NEAR(double(widthAfter) / widthBefore, double(other) / dpi, 0.05);
}

}  // namespace
}  // namespace nimbrel::win32
