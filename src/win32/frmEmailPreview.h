#pragma once
// The Email Preview window on Win32: the message as File, Email would send it (recipient, subject, body,
// each attachment as it reads), the "Hide personal details" check box and the Send and Close buttons.
// The EmailPreviewPresenter decides; the window shows and forwards.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>
#include <vector>

#include "email/email_preview.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class frmEmailPreview : public WindowBase {
public:
    // Close is the Cancel command, so that Escape closes as it does in a dialog.
    static constexpr int kCloseId = IDCANCEL;
    static constexpr int kSendId = 701, kHideId = 702, kTabsId = 703, kShowFilesId = 704;

    frmEmailPreview(App& app, HWND owner);
    ~frmEmailPreview() override;
    frmEmailPreview(const frmEmailPreview&) = delete;
    frmEmailPreview& operator=(const frmEmailPreview&) = delete;
    void showModal();

    HWND txtTo() const { return txtTo_; }
    HWND txtSubject() const { return txtSubject_; }
    HWND txtBody() const { return txtBody_; }
    HWND tabAttachments() const { return tabs_; }
    HWND lblNoAttachments() const { return lblNote_; }
    HWND chkHide() const { return chkHide_; }
    HWND cmdSend() const { return cmdSend_; }
    HWND cmdClose() const { return cmdClose_; }
    // Without a mail program: the line that says so and how to set one up, and the button that shows the
    // log files in Explorer (both hidden with one).
    HWND lblNoMail() const { return lblNoMail_; }
    HWND cmdShowFiles() const { return cmdShowFiles_; }
    // The viewer of each attachment, in the presenter's order; only the chosen tab's is visible.
    const std::vector<HWND>& attachmentViews() const { return views_; }
    // The text an attachment's viewer shows (a rich one as it renders), lines ended by CR LF.
    std::wstring attachmentText(size_t index) const;
    // The message as shown, lines ended by CR LF.
    std::wstring bodyText() const;
    int shownAttachment() const;
    void showAttachment(int index);

protected:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK KeysProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    HWND addControl(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                    int id = 0);
    void fill();
    void rebuildViews();
    static void scrollToLine(HWND edit, LRESULT line);
    void layout();
    int openingHeight(int dpi) const;
    void send();
    void close();

    EmailPreviewPresenter presenter_;
    HFONT uiFont_ = nullptr, textFont_ = nullptr;
    HWND lblTo_ = nullptr, txtTo_ = nullptr, lblSubject_ = nullptr, txtSubject_ = nullptr;
    HWND lblBody_ = nullptr, txtBody_ = nullptr, lblAttachments_ = nullptr, tabs_ = nullptr;
    HWND lblNote_ = nullptr, chkHide_ = nullptr, cmdSend_ = nullptr, cmdClose_ = nullptr;
    HWND lblNoMail_ = nullptr, cmdShowFiles_ = nullptr;
    std::vector<HWND> views_;
    HWND focus_ = nullptr;  // the control with the keyboard while the window is inactive
    bool closing_ = false;
};

}  // namespace nimbrel::win32
