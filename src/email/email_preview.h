#pragma once
// The Email Preview window's decisions: the message as File, Email would send it now (recipient,
// subject, body and each attachment), whole or with the personal details hidden, and its Send, which
// goes through File, Email's own path. The Qt and the Win32 windows only show it and forward.
#include <string>
#include <vector>

#include "core/session_log.h"

namespace nimbrel {

class App;

class EmailPreviewPresenter {
public:
    static constexpr const char* kTitle = "Email Preview";
    static constexpr const char* kToLabel = "To:";
    static constexpr const char* kSubjectLabel = "Subject:";
    static constexpr const char* kBodyLabel = "Message:";
    static constexpr const char* kAttachmentsLabel = "Attachments:";
    static constexpr const char* kHideCaption = "&Hide personal details";
    static constexpr const char* kSendCaption = "&Send";
    static constexpr const char* kCloseCaption = "&Close";
    static constexpr const char* kShowFilesCaption = "Show the log &files";

    // Composes the message; the check box starts from the Mail section's Redact setting.
    explicit EmailPreviewPresenter(App& app);

    bool hidePersonalDetails() const { return hide_; }
    // Switches the shown copies, and the ones Send sends, at once.
    void setHidePersonalDetails(bool hide);

    const std::string& recipient() const { return recipient_; }
    const std::string& subject() const { return subject_; }
    const std::string& body() const { return body_; }  // CR LF line ends

    struct Attachment {
        std::string name;   // "NB-<stamp>.log"
        std::string text;   // its bytes: the .log's text, or the .rtf's rich text
        bool rich = false;  // the .rtf: shown as it renders (document() holds what it renders)
    };
    const std::vector<Attachment>& attachments() const { return attachments_; }
    // Why there are none ("No attachments: ..."); empty when there are.
    const std::string& attachmentsNote() const { return attachmentsNote_; }
    // The document the .rtf attachment renders, whole or redacted; a window may attach a pane to it.
    SessionLog& document() { return document_; }

    // A mail program is set up, so Send is offered; without one the window only shows what would be sent.
    bool canSend() const { return canSend_; }
    // Without a mail program: the line that says so and how to set one up; empty with one.
    const std::string& noMailNote() const { return noMailNote_; }
    // Opens the Logs folder in the file manager with the saved log selected (the folder alone before any
    // log was saved), so the files can be attached by hand. False, with why in showFilesProblem(), when
    // no file manager could be opened.
    bool showLogFiles();
    const std::string& showFilesProblem() const { return showFilesProblem_; }

    // File, Email with the shown choice: its question, texts and outcomes. True when a send was tried
    // (its outcome is in the main window's status bar), so the window closes; false when nothing was
    // sent (the question answered No, e-mail disabled, no mail program), so it stays.
    bool send();

private:
    void compose();

    App& app_;
    bool hide_ = false;
    bool canSend_ = true;
    std::string recipient_, subject_, body_, attachmentsNote_, noMailNote_, showFilesProblem_;
    std::vector<Attachment> attachments_;
    SessionLog document_;
};

}  // namespace nimbrel
