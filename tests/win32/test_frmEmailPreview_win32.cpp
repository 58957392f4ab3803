// The Email Preview window.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

class Win32EmailPreview : public Win32Windows {
protected:
    static constexpr const char* kComputer = "NBPREVIEW-PC7";

    void SetUp() override {
        Win32Windows::SetUp();
        mail.recording = true;
        system.computer = kComputer;
    }
    // What a person does with the window, run while it is on the screen; it is closed afterwards if the
    // act left it open.
    void withPreview(const std::function<void(frmEmailPreview&)>& act) {
        bool shown = false;
        setModalShownHook([&](HWND hwnd) {
            auto* preview = windowObject<frmEmailPreview>(hwnd);
            if (!preview || shown) return;
            shown = true;
            act(*preview);
            if (IsWindow(hwnd)) SendMessageW(hwnd, WM_COMMAND, frmEmailPreview::kCloseId, 0);
        });
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::EmailPreview), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(topModal(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(main().hwnd()));
    }
    static bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Every text the window shows, one after the other.
    static std::wstring shownTexts(const frmEmailPreview& p) {
        std::wstring all = windowText(p.txtTo()) + L"\n" + windowText(p.txtSubject()) + L"\n" + p.bodyText();
        for (size_t i = 0; i < p.attachmentViews().size(); ++i) all += L"\n" + p.attachmentText(i);
        return all;
    }
    static std::wstring lineEndsAsLf(std::wstring text) {
        text = withoutCr(std::move(text));
        while (!text.empty() && text.back() == L'\n') text.pop_back();
        return text;
    }
    std::wstring savedLogText() {
        const std::vector<std::string> logs = logsOf(".log");
        if (logs.size() != 1) return {};
        std::ifstream in(folder / "Logs" / logs.front(), std::ios::binary);
        return widen(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // With NIMBREL_TEST_SHOTS naming a folder, the window as drawn, to look at:
    // frmEmailPreview-<what>-<dpi>.bmp.
    void saveShot(const frmEmailPreview& p, const std::string& what) {
        const char* shots = std::getenv("NIMBREL_TEST_SHOTS");
        if (!shots) return;
        RedrawWindow(p.hwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pumpUntil([] { return false; }, 500);
        platform::win::saveActiveWindowBitmap(std::string(shots) + "\\frmEmailPreview-" + what + "-" +
                                              std::to_string(GetDpiForWindow(p.hwnd())) + ".bmp");
    }
    static std::wstring className(HWND w) {
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        return name;
    }
};

TEST_F(Win32EmailPreview, TheItemFollowsEmailInTheFileMenuAndIsGreyedWithIt) {
    startAndRun();
    HMENU bar = main().menuBar();
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemID(file, 1), UINT(MainCommand::Email));
    EXPECT_EQ(GetMenuItemID(file, 2), UINT(MainCommand::EmailPreview));
    EXPECT_EQ(menuText(file, 2), L"Email &Preview...");
    auto greyed = [&](MainCommand c) { return (GetMenuState(bar, UINT(c), MF_BYCOMMAND) & MF_GRAYED) != 0; };
    EXPECT_FALSE(greyed(MainCommand::Email));
    EXPECT_FALSE(greyed(MainCommand::EmailPreview));
    for (bool enabled : {false, true, false, true}) {
        ui.setEmailEnabled(enabled);
        EXPECT_EQ(greyed(MainCommand::Email), !enabled);
        EXPECT_EQ(greyed(MainCommand::EmailPreview), !enabled) << "with Email " << (enabled ? "on" : "off");
    }
    // While a send is under way both are greyed, also after the main window is activated again (as when a
    // box closes during the send), and both come back after it.
    bool greyedDuringSend = false;
    mail.onSend = [&] {
        SendMessageW(main().hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
        pumpPending();
        greyedDuringSend = greyed(MainCommand::Email) && greyed(MainCommand::EmailPreview);
    };
    ui.setMessageBoxHandler([](const MessageBox&) { return answer::kYes; });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Email), 0);
    ASSERT_EQ(mail.sent.size(), 1u);
    EXPECT_TRUE(greyedDuringSend);
    EXPECT_FALSE(greyed(MainCommand::Email));
    EXPECT_FALSE(greyed(MainCommand::EmailPreview));
}

TEST_F(Win32EmailPreview, ItShowsTheMessageAndBothAttachmentsAndTheCheckBoxHidesTheDetails) {
    startAndRun();
    const std::wstring logText = savedLogText();
    ASSERT_NE(logText.find(widen(kComputer)), std::wstring::npos) << "the run's log names the computer";
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        EXPECT_EQ(windowText(p.hwnd()), L"Email Preview");
        EXPECT_EQ(windowText(p.txtTo()), widen(modOutlook::Recipient(app)));
        EXPECT_EQ(windowText(p.txtSubject()), widen(modOutlook::Subject(app)));
        EXPECT_EQ(lineEndsAsLf(p.bodyText()), lineEndsAsLf(widen(expected.body())));
        EXPECT_NE(p.bodyText().find(widen(app.run.log.plainText().substr(0, 200))), std::wstring::npos);
        EXPECT_EQ(windowText(p.chkHide()), L"&Hide personal details");
        EXPECT_EQ(windowText(p.cmdSend()), L"&Send");
        EXPECT_EQ(windowText(p.cmdClose()), L"&Close");
        EXPECT_FALSE(checked(p.chkHide()));  // no Mail section: Redact is off
        // Both attachments, each on a tab of its own: the .log as it reads, the .rtf as it renders, which
        // is the same text.
        ASSERT_EQ(p.attachmentViews().size(), 2u);
        ASSERT_EQ(SendMessageW(p.tabAttachments(), TCM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_TRUE(IsWindowVisible(p.tabAttachments()));
        EXPECT_FALSE(IsWindowVisible(p.lblNoAttachments()));
        const std::string stamp = app.run.logStamp;
        for (int i = 0; i < 2; ++i) {
            wchar_t name[MAX_PATH] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = name;
            item.cchTextMax = MAX_PATH;
            SendMessageW(p.tabAttachments(), TCM_GETITEMW, WPARAM(i), LPARAM(&item));
            EXPECT_EQ(name, widen("NB-" + stamp + (i == 0 ? ".log" : ".rtf")));
        }
        for (HWND view : p.attachmentViews())
            EXPECT_EQ(lstrcmpiW(className(view).c_str(), MSFTEDIT_CLASS), 0);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(0)), lineEndsAsLf(logText));
        // The .log's detail rows have their colons in one column, as in the log viewers, and so have the
        // message's.
        expectOneColumn(detailRowColonsX(p.attachmentViews()[0]));
        expectOneColumn(detailRowColonsX(p.txtBody()));
        saveShot(p, "log");
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(1)), lineEndsAsLf(logText));
        // The .log in a fixed-pitch font, unwrapped, with both scroll bars.
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        SendMessageW(p.attachmentViews()[0], EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&format));
        EXPECT_EQ(format.bPitchAndFamily & 3, FIXED_PITCH) << narrow(format.szFaceName);
        const LONG style = GetWindowLongW(p.attachmentViews()[0], GWL_STYLE);
        EXPECT_TRUE(style & ES_AUTOHSCROLL);
        EXPECT_TRUE(style & WS_HSCROLL);
        EXPECT_TRUE(style & ES_READONLY);
        EXPECT_EQ(p.shownAttachment(), 0);
        EXPECT_TRUE(IsWindowVisible(p.attachmentViews()[0]));
        EXPECT_FALSE(IsWindowVisible(p.attachmentViews()[1]));
        EXPECT_NE(shownTexts(p).find(widen(kComputer)), std::wstring::npos);

        // Hidden: the computer's name is gone from everything shown; shown again, it is back. Each text
        // stays at the line it was scrolled to.
        std::vector<LRESULT> scrolled;
        for (HWND v : {p.txtBody(), p.attachmentViews()[0], p.attachmentViews()[1]}) {
            SendMessageW(v, EM_LINESCROLL, 0, 20);
            scrolled.push_back(SendMessageW(v, EM_GETFIRSTVISIBLELINE, 0, 0));
            EXPECT_GT(scrolled.back(), 0);
        }
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        const HWND texts[] = {p.txtBody(), p.attachmentViews()[0], p.attachmentViews()[1]};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(SendMessageW(texts[i], EM_GETFIRSTVISIBLELINE, 0, 0), scrolled[i])
                << narrow(className(texts[i]));
        EXPECT_TRUE(checked(p.chkHide()));
        EXPECT_EQ(shownTexts(p).find(widen(kComputer)), std::wstring::npos) << narrow(shownTexts(p));
        expected.setHidePersonalDetails(true);
        EXPECT_EQ(lineEndsAsLf(p.bodyText()), lineEndsAsLf(widen(expected.body())));
        ASSERT_EQ(p.attachmentViews().size(), 2u);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(1)), lineEndsAsLf(p.attachmentText(0)));
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        EXPECT_FALSE(checked(p.chkHide()));
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(0)), lineEndsAsLf(logText));
        EXPECT_NE(p.bodyText().find(widen(kComputer)), std::wstring::npos);
    });
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32EmailPreview, TheCheckBoxStartsFromTheRedactSetting) {
    WritePrivateProfileStringW(L"Mail", L"Redact", L"1", (folder / "Nimbrel.ini").wstring().c_str());
    startAndRun();
    withPreview([&](frmEmailPreview& p) {
        EXPECT_TRUE(checked(p.chkHide()));
        EXPECT_EQ(shownTexts(p).find(widen(kComputer)), std::wstring::npos);
    });
}

TEST_F(Win32EmailPreview, WithoutASavedLogTheWindowSaysWhyThereAreNoAttachments) {
    system.line = "noprocessing";
    modStartup::Main(app);
    ASSERT_NE(ui.mainWindow(), nullptr);
    pumpUntil([&] { return false; }, 20);
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        ASSERT_FALSE(expected.attachmentsNote().empty());
        EXPECT_TRUE(p.attachmentViews().empty());
        EXPECT_FALSE(IsWindowVisible(p.tabAttachments()));
        EXPECT_TRUE(IsWindowVisible(p.lblNoAttachments()));
        EXPECT_EQ(windowText(p.lblNoAttachments()), widen(expected.attachmentsNote()));
    });
}

// No Outlook and no SmtpUrl: the window shows what would be sent, Send greyed, a line that says what to set
// up, and a button that shows the log in Explorer; all of it inside the window, clear of each other.
TEST_F(Win32EmailPreview, WithoutAMailProgramItShowsTheMessageAndTheLogFiles) {
    mail.recording = false;
    startAndRun();
    app.probes.office.outlook = "Not installed";
    const std::vector<std::string> logs = logsOf(".log");
    ASSERT_EQ(logs.size(), 1u);
    ui.setMessageBoxHandler([&](const MessageBox& box) {
        ADD_FAILURE() << box.text;
        return answer::kNo;
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Email), 0);  // does nothing at all
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        ASSERT_FALSE(expected.canSend());
        EXPECT_EQ(p.attachmentViews().size(), 2u);
        EXPECT_FALSE(IsWindowEnabled(p.cmdSend()));
        EXPECT_TRUE(IsWindowVisible(p.lblNoMail()));
        EXPECT_EQ(windowText(p.lblNoMail()), widen(expected.noMailNote()));
        EXPECT_TRUE(IsWindowVisible(p.cmdShowFiles()));
        EXPECT_EQ(windowText(p.cmdShowFiles()), L"Show the log &files");
        RECT client{};
        GetClientRect(p.hwnd(), &client);
        auto rect = [&](HWND w) {
            RECT r{};
            GetWindowRect(w, &r);
            MapWindowPoints(nullptr, p.hwnd(), reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const RECT note = rect(p.lblNoMail()), show = rect(p.cmdShowFiles()), send = rect(p.cmdSend()),
                   hide = rect(p.chkHide()), tabs = rect(p.tabAttachments());
        for (const RECT& r : {note, show, send, hide}) {
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, client.right);
            EXPECT_LE(r.bottom, client.bottom);
            EXPECT_GT(r.bottom - r.top, 0);
        }
        EXPECT_LE(tabs.bottom, note.top);
        EXPECT_LE(note.bottom, show.top);
        EXPECT_LE(show.right, send.left);
        EXPECT_LE(hide.right, show.left);
        // The whole note fits: the height its words take at its width.
        const std::wstring text = windowText(p.lblNoMail());
        RECT need{0, 0, note.right - note.left, 0};
        HDC dc = GetDC(p.lblNoMail());
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(p.lblNoMail(), WM_GETFONT, 0, 0)));
        DrawTextW(dc, text.c_str(), int(text.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(p.lblNoMail(), dc);
        EXPECT_GE(note.bottom - note.top, need.bottom);
        EXPECT_GT(need.bottom, 0);
        saveShot(p, "nomail");
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kShowFilesId, BN_CLICKED),
                     LPARAM(p.cmdShowFiles()));
        EXPECT_EQ(files.shownInFileManager,
                  std::vector<std::string>{SavedLogBasePath(app, app.run.logStamp) + ".log"});
        files.fileManagerOpens = false;
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kShowFilesId, BN_CLICKED),
                     LPARAM(p.cmdShowFiles()));
        EXPECT_NE(windowText(p.lblNoMail()).find(L"No file manager could be opened"), std::wstring::npos);
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kSendId, BN_CLICKED),
                     LPARAM(p.cmdSend()));
        EXPECT_TRUE(IsWindowVisible(p.hwnd()));
    });
    EXPECT_TRUE(mail.sent.empty());
}

TEST_F(Win32EmailPreview, TheKeyboardAloneReachesEveryControlTogglesTurnsThePagesAndCloses) {
    startAndRun();
    bool closedByEscape = false, reachedAll = true;
    std::vector<std::wstring> missed;
    withPreview([&](frmEmailPreview& p) {
        EXPECT_EQ(GetFocus(), p.cmdClose());
        // Alt+H ticks the check box, and the shown texts follow.
        press({VK_MENU, 'H'});
        pumpUntil([&] { return checked(p.chkHide()); }, 200);
        EXPECT_TRUE(checked(p.chkHide()));
        EXPECT_EQ(shownTexts(p).find(widen(kComputer)), std::wstring::npos);
        press({VK_MENU, 'H'});
        pumpUntil([&] { return !checked(p.chkHide()); }, 200);
        EXPECT_FALSE(checked(p.chkHide()));
        // Tab reaches every control, Shift+Tab goes back.
        for (HWND c : {p.txtTo(), p.txtSubject(), p.txtBody(), p.attachmentViews()[0], p.tabAttachments(),
                       p.chkHide(), p.cmdSend(), p.cmdClose()})
            if (!tabTo(c)) {
                reachedAll = false;
                missed.push_back(windowText(c));
            }
        ASSERT_TRUE(tabTo(p.chkHide()));
        press({VK_SHIFT, VK_TAB});
        pumpUntil([&] { return GetFocus() == p.tabAttachments(); }, 100);
        EXPECT_EQ(GetFocus(), p.tabAttachments());
        // Ctrl+Tab turns to the next attachment and back, from the page too.
        press({VK_CONTROL, VK_TAB});
        pumpUntil([&] { return p.shownAttachment() == 1; }, 100);
        EXPECT_EQ(p.shownAttachment(), 1);
        EXPECT_TRUE(IsWindowVisible(p.attachmentViews()[1]));
        EXPECT_FALSE(IsWindowVisible(p.attachmentViews()[0]));
        ASSERT_TRUE(tabTo(p.attachmentViews()[1]));
        press({VK_CONTROL, VK_TAB});
        pumpUntil([&] { return p.shownAttachment() == 0; }, 100);
        EXPECT_EQ(p.shownAttachment(), 0);
        EXPECT_EQ(GetFocus(), p.attachmentViews()[0]);
        press({VK_CONTROL, VK_TAB});
        pumpUntil([&] { return p.shownAttachment() == 1; }, 100);
        EXPECT_EQ(GetFocus(), p.attachmentViews()[1]);
        // The arrow keys scroll the page shown.
        for (int i = 0; i < 40; ++i) press({VK_DOWN});
        pumpUntil([&] { return SendMessageW(p.attachmentViews()[1], EM_GETFIRSTVISIBLELINE, 0, 0) > 0; },
                  200);
        EXPECT_GT(SendMessageW(p.attachmentViews()[1], EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        // Enter in the body presses Close, the default button, never Send; here Escape closes.
        press({VK_ESCAPE});
        closedByEscape = pumpUntil([&] { return !IsWindow(p.hwnd()); }, 300);
    });
    EXPECT_TRUE(reachedAll) << missed.size();
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32EmailPreview, EnterPressesCloseWhereverTheKeyboardIsButOnSendAndSoDoesAltC) {
    startAndRun();
    for (int where = 0; where < 4; ++where) {
        bool closed = false;
        withPreview([&](frmEmailPreview& p) {
            // Enter in the body, in a page and on Close; Alt+C from the recipient's field.
            const HWND targets[] = {p.txtBody(), p.attachmentViews()[0], p.cmdClose(), p.txtTo()};
            ASSERT_TRUE(tabTo(targets[where]));
            if (where == 3) {
                press({VK_MENU, 'C'});
            } else {
                press({VK_RETURN});
            }
            closed = pumpUntil([&] { return !IsWindow(p.hwnd()); }, 300);
        });
        EXPECT_TRUE(closed) << where;
    }
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_TRUE(boxes.empty());
    // On Send, taken there on purpose, Enter presses Send: the question, answered No, and the window stays.
    bool open = false;
    withPreview([&](frmEmailPreview& p) {
        ASSERT_TRUE(tabTo(p.cmdSend()));
        press({VK_RETURN});
        pumpUntil([&] { return !boxes.empty(); }, 300);
        pumpUntil([&] { return false; }, 10);
        open = IsWindow(p.hwnd());
    });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(open);
    EXPECT_TRUE(mail.sent.empty());
}

TEST_F(Win32EmailPreview, SendAsksFirstNoKeepsTheWindowOpenAndYesSendsWhatIsShown) {
    startAndRun();
    bool openAfterNo = false, closedAfterYes = false;
    std::wstring shownBody;
    withPreview([&](frmEmailPreview& p) {
        press({VK_MENU, 'S'});
        pumpUntil([&] { return !boxes.empty(); }, 300);
        pumpUntil([&] { return false; }, 10);
        openAfterNo = IsWindow(p.hwnd()) && topModal() == p.hwnd();
        // The details hidden, then Send answered Yes: the hidden copies go, and the window closes.
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        shownBody = lineEndsAsLf(p.bodyText());
        ui.setMessageBoxHandler([&](const MessageBox& box) {
            boxes.push_back(box);
            return answer::kYes;
        });
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kSendId, BN_CLICKED),
                     LPARAM(p.cmdSend()));
        closedAfterYes = pumpUntil([&] { return !IsWindow(p.hwnd()); }, 300);
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "WARNING: Your Nimbrel log will be emailed to " + modOutlook::Recipient(app) +
                                 ".\r\n\r\nDo you wish to continue?");
    EXPECT_EQ(boxes[0].buttons, Buttons::YesNo);
    EXPECT_TRUE(openAfterNo);
    EXPECT_TRUE(closedAfterYes);
    ASSERT_EQ(mail.sent.size(), 1u);
    EXPECT_EQ(lineEndsAsLf(widen(mail.sent[0].body)), shownBody);
    EXPECT_EQ(mail.sent[0].body.find(kComputer), std::string::npos);
    EXPECT_EQ(main().status(), L"Email sent!");
}

TEST_F(Win32EmailPreview, WithEmailDisabledSendSaysSoAndTheWindowStays) {
    setting(Setting::DisableEmail, "1");
    startAndRun();
    bool open = false;
    withPreview([&](frmEmailPreview& p) {
        SendMessageW(p.cmdSend(), BM_CLICK, 0, 0);
        pumpUntil([&] { return false; }, 10);
        open = IsWindow(p.hwnd());
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Email disabled!");
    EXPECT_TRUE(open);
    EXPECT_TRUE(mail.sent.empty());
}

TEST_F(Win32EmailPreview, AMegabyteLogIsShownWhole) {
    startAndRun();
    // A long run's log: 1 MB of rows, written at once.
    const std::string row = "Row\tvalue of a long run " + std::string(60, 'x') + "\r\n";
    std::string rows;
    while (rows.size() < 1024 * 1024) rows += row;
    // Past the main window's pane: the preview's own controls are what this is about.
    app.run.log.setObserver({});
    app.run.log.append(rows);
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        EXPECT_GT(p.bodyText().size(), 1024u * 1024u);
        EXPECT_EQ(lineEndsAsLf(p.bodyText()), lineEndsAsLf(widen(expected.body())));
        // Hidden, the attachments are copies made from the whole document: each shown to its end.
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        expected.setHidePersonalDetails(true);
        EXPECT_EQ(lineEndsAsLf(p.bodyText()), lineEndsAsLf(widen(expected.body())));
        ASSERT_EQ(p.attachmentViews().size(), 2u);
        const std::wstring log = lineEndsAsLf(widen(expected.attachments()[0].text));
        EXPECT_GT(log.size(), 1000u * 1000u);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(0)), log);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(1)), log);
    });
}

// The message is what is read here: as opened, its box shows a good part of it, not a few lines, and as
// much as the attachments' pages get.
TEST_F(Win32EmailPreview, TheMessageBoxHasTheRoomTheWindowHas) {
    startAndRun();
    int lines = 0, bodyHeight = 0, pagesHeight = 0;
    withPreview([&](frmEmailPreview& p) {
        // A line's height as the control lays its lines out.
        POINTL first{}, second{};
        SendMessageW(p.txtBody(), EM_POSFROMCHAR, WPARAM(&first),
                     SendMessageW(p.txtBody(), EM_LINEINDEX, 0, 0));
        SendMessageW(p.txtBody(), EM_POSFROMCHAR, WPARAM(&second),
                     SendMessageW(p.txtBody(), EM_LINEINDEX, 1, 0));
        RECT r{};
        SendMessageW(p.txtBody(), EM_GETRECT, 0, LPARAM(&r));
        lines = (r.bottom - r.top) / std::max<int>(1, int(second.y - first.y));
        GetWindowRect(p.txtBody(), &r);
        bodyHeight = r.bottom - r.top;
        GetWindowRect(p.tabAttachments(), &r);
        pagesHeight = r.bottom - r.top;
    });
    EXPECT_GE(lines, 10);
    std::printf("the message box shows %d lines\n", lines);
    EXPECT_GE(bodyHeight + bodyHeight / 10, pagesHeight);
}

TEST_F(Win32EmailPreview, TheControlsLieInsideTheWindowApartAndTheirTextsFit) {
    startAndRun();
    auto check = [&](frmEmailPreview& p, const char* when) {
        RECT client{};
        GetClientRect(p.hwnd(), &client);
        RECT window{};
        GetWindowRect(p.hwnd(), &window);
        EXPECT_TRUE(inside(window, workAreaOf(p.hwnd()))) << when;
        std::vector<HWND> shown;
        for (HWND c = GetWindow(p.hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c)) shown.push_back(c);
        auto rectOf = [&](HWND c) {
            RECT r{};
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, p.hwnd(), reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const std::vector<HWND>& views = p.attachmentViews();
        for (size_t i = 0; i < shown.size(); ++i) {
            const RECT a = rectOf(shown[i]);
            EXPECT_TRUE(inside(a, client)) << when << ": " << narrow(windowText(shown[i]));
            EXPECT_GT(a.right - a.left, 0);
            EXPECT_GT(a.bottom - a.top, 0);
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const bool page = std::find(views.begin(), views.end(), shown[i]) != views.end() ||
                                  std::find(views.begin(), views.end(), shown[j]) != views.end();
                const bool tabs = shown[i] == p.tabAttachments() || shown[j] == p.tabAttachments();
                RECT both{};
                const RECT b = rectOf(shown[j]);
                if (page && tabs) {
                    EXPECT_TRUE(
                        inside(page && shown[i] == p.tabAttachments() ? b : a, rectOf(p.tabAttachments())))
                        << when;
                    continue;
                }
                EXPECT_FALSE(IntersectRect(&both, &a, &b))
                    << when << ": " << narrow(windowText(shown[i])) << " / " << narrow(windowText(shown[j]));
            }
        }
        // Each caption fits its control, at the window's DPI.
        for (HWND c : {p.chkHide(), p.cmdSend(), p.cmdClose()}) {
            HDC dc = GetDC(c);
            HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(c, WM_GETFONT, 0, 0)));
            const std::wstring text = windowText(c);
            RECT need{0, 0, 0, 0};
            DrawTextW(dc, text.c_str(), int(text.size()), &need, DT_CALCRECT | DT_SINGLELINE);
            SelectObject(dc, old);
            ReleaseDC(c, dc);
            const RECT r = rectOf(c);
            EXPECT_LT(need.right, r.right - r.left) << when << ": " << narrow(text);
            EXPECT_LE(need.bottom, r.bottom - r.top) << when << ": " << narrow(text);
        }
    };
    int fontBefore = 0, fontAfter = 0;
    withPreview([&](frmEmailPreview& p) {
        const int dpi = dpiOf(p.hwnd());
        check(p, "as opened");
        auto fontHeight = [&] {
            LOGFONTW lf{};
            GetObjectW(HFONT(SendMessageW(p.cmdSend(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
            return std::abs(int(lf.lfHeight));
        };
        fontBefore = fontHeight();
        // Made smaller by the user: everything still in place.
        SetWindowPos(p.hwnd(), nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);
        check(p, "at its smallest");
        // Moved to a screen of another DPI: laid out again in proportion.
        const int other = dpi == 96 ? 192 : 96;
        RECT where{};
        GetWindowRect(p.hwnd(), &where);
        SendMessageW(p.hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other), LPARAM(&where));
        fontAfter = fontHeight();
        if (other > dpi) check(p, "on a screen of another DPI");
        EXPECT_NEAR(double(fontAfter) / fontBefore, double(other) / dpi, 0.2);
    });
}

}  // namespace
}  // namespace nimbrel::win32
