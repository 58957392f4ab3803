#pragma once
// The Email Preview window: the message as File, Email would send it now (recipient, subject, body and
// each attachment), the check box that hides the personal details in what is shown and sent alike, and
// Send / Close. Its decisions are the EmailPreviewPresenter's; this class shows and forwards.
#include <QDialog>
#include <memory>
#include <vector>

#include "email/email_preview.h"

class QAbstractScrollArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;

namespace nimbrel {

class App;
class LogTextBox;
class OutputPane;

class frmEmailPreview : public QDialog {
    Q_OBJECT
public:
    explicit frmEmailPreview(App& app, QWidget* parent = nullptr);
    ~frmEmailPreview() override;

    QLineEdit* txtTo = nullptr;
    QLineEdit* txtSubject = nullptr;
    LogTextBox* txtBody = nullptr;
    // One tab an attachment, named after it: a fixed-pitch text box, or the rich view of the .rtf.
    QTabWidget* tabAttachments = nullptr;
    QLabel* lblNoAttachments = nullptr;  // why there are none, in place of the tabs
    QCheckBox* chkHide = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdClose = nullptr;
    // Without a mail program: the line that says so and how to set one up, and the button that shows the
    // log files in the file manager (hidden with one).
    QLabel* lblNoMail = nullptr;
    QPushButton* cmdShowFiles = nullptr;

    EmailPreviewPresenter& presenter() { return presenter_; }
    // Every text box holds its whole text (the long ones go in by pieces).
    bool loaded() const;

public slots:
    void chkHide_Click(bool checked);
    void cmdSend_Click();
    void cmdShowFiles_Click();

private:
    void build();
    // Shows the presenter's message in every part of the window.
    void showMessage();
    void showAttachments();
    void setTabOrderChain();
    // The first line in view of the body and of each attachment, in that order.
    std::vector<int> topLines() const;
    // Brings back the line kept for the view's slot (0 the body, 1 + i attachment i), once.
    void restoreTop(QAbstractScrollArea& view, size_t slot);
    // The rich view of the .rtf: a copy of the presenter's document fed to the output pane by slices.
    void startRich(QTextEdit& box);
    void feedRich();
    void stopRich();

    EmailPreviewPresenter presenter_;
    QSplitter* split_ = nullptr;
    std::vector<LogTextBox*> plainViews_;  // the body's and the plain attachments' boxes
    SessionLog staged_;                    // what the rich view shows so far
    std::unique_ptr<OutputPane> pane_;
    QTextEdit* richBox_ = nullptr;
    size_t richNext_ = 0;  // the next run of the presenter's document to show
    unsigned richGeneration_ = 0;
    bool richDone_ = true;
    size_t richSlot_ = 0;
    std::vector<int> keepTop_;  // the lines to bring back into view after a switch
    bool sending_ = false;
};

}  // namespace nimbrel
