#include "qt/frmEmailPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "qt/log_text_qt.h"
#include "qt/output_pane_qt.h"
#include "qt/qt_ui.h"
#include "qt/support/twips_qt.h"

namespace nimbrel {

namespace {
// A sixteenth of a megabyte of the rich document per turn of the event loop.
constexpr size_t kRichSlice = 64 * 1024;
// A point on the first line in view, clear of the boundary with the line above.
constexpr QPoint kTopLine(0, 2);

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The fixed-pitch box of a plain text: the system's fixed font (its TABs every 8 columns of it), no
// wrapping, read-only.
LogTextBox* plainBox(const char* name, QWidget* parent) {
    auto* box = new LogTextBox(parent);
    box->setObjectName(name);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

// The .rtf as the output pane shows the Session Log: black on white in Arial, tab stops every half inch.
QTextEdit* richBox(QWidget* parent) {
    auto* box = new QTextEdit(parent);
    box->setObjectName("rtbAttachment");
    box->setReadOnly(true);
    box->setUndoRedoEnabled(false);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette paper = box->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::white);
        paper.setColor(group, QPalette::Text, Qt::black);
    }
    box->setPalette(paper);
    QFont font("Arial");
    font.setPointSizeF(9.75);
    font.setKerning(false);
    box->setFont(font);
    box->document()->setDefaultFont(font);
    box->setTabStopDistance(twips::dpiX(box->screen()) / 2.0);
    return box;
}

QLabel* caption(const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    return l;
}
}  // namespace

frmEmailPreview::frmEmailPreview(App& app, QWidget* parent) : QDialog(parent), presenter_(app) {
    ensureGuiResources();
    setObjectName("frmEmailPreview");
    setWindowTitle(QString::fromUtf8(EmailPreviewPresenter::kTitle));
    setModal(true);
    build();
    showMessage();
}

frmEmailPreview::~frmEmailPreview() = default;

void frmEmailPreview::build() {
    auto* root = new QVBoxLayout(this);

    auto* header = new QFormLayout;
    header->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    txtTo = new QLineEdit(this);
    txtTo->setObjectName("txtTo");
    txtTo->setReadOnly(true);
    txtSubject = new QLineEdit(this);
    txtSubject->setObjectName("txtSubject");
    txtSubject->setReadOnly(true);
    auto* lblTo = caption(EmailPreviewPresenter::kToLabel, this);
    lblTo->setObjectName("lblTo");
    lblTo->setBuddy(txtTo);
    auto* lblSubject = caption(EmailPreviewPresenter::kSubjectLabel, this);
    lblSubject->setObjectName("lblSubject");
    lblSubject->setBuddy(txtSubject);
    header->addRow(lblTo, txtTo);
    header->addRow(lblSubject, txtSubject);
    root->addLayout(header);

    // The body and the attachments share the height; the user moves the line between them.
    split_ = new QSplitter(Qt::Vertical, this);
    split_->setObjectName("splitMessage");
    split_->setChildrenCollapsible(false);
    auto* bodyPart = new QWidget(split_);
    auto* bodyLayout = new QVBoxLayout(bodyPart);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* lblBody = caption(EmailPreviewPresenter::kBodyLabel, bodyPart);
    lblBody->setObjectName("lblBody");
    txtBody = plainBox("txtBody", bodyPart);
    lblBody->setBuddy(txtBody);
    bodyLayout->addWidget(lblBody);
    bodyLayout->addWidget(txtBody, 1);

    auto* attachPart = new QWidget(split_);
    auto* attachLayout = new QVBoxLayout(attachPart);
    attachLayout->setContentsMargins(0, 0, 0, 0);
    auto* lblAttachments = caption(EmailPreviewPresenter::kAttachmentsLabel, attachPart);
    lblAttachments->setObjectName("lblAttachments");
    tabAttachments = new QTabWidget(attachPart);
    tabAttachments->setObjectName("tabAttachments");
    tabAttachments->setDocumentMode(true);
    lblAttachments->setBuddy(tabAttachments);
    lblNoAttachments = new QLabel(attachPart);
    lblNoAttachments->setObjectName("lblNoAttachments");
    lblNoAttachments->setWordWrap(true);
    lblNoAttachments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNoAttachments->setTextInteractionFlags(Qt::TextSelectableByMouse);
    attachLayout->addWidget(lblAttachments);
    attachLayout->addWidget(tabAttachments, 1);
    attachLayout->addWidget(lblNoAttachments, 1);
    split_->addWidget(bodyPart);
    split_->addWidget(attachPart);
    root->addWidget(split_, 1);

    lblNoMail = new QLabel(qs(presenter_.noMailNote()), this);
    lblNoMail->setObjectName("lblNoMail");
    lblNoMail->setWordWrap(true);
    lblNoMail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblNoMail->setVisible(!presenter_.canSend());
    root->addWidget(lblNoMail);

    auto* bottom = new QHBoxLayout;
    chkHide = new QCheckBox(QString::fromUtf8(EmailPreviewPresenter::kHideCaption), this);
    chkHide->setObjectName("chkHide");
    bottom->addWidget(chkHide);
    bottom->addStretch(1);
    cmdSend = new QPushButton(QString::fromUtf8(EmailPreviewPresenter::kSendCaption), this);
    cmdSend->setObjectName("cmdSend");
    cmdClose = new QPushButton(QString::fromUtf8(EmailPreviewPresenter::kCloseCaption), this);
    cmdClose->setObjectName("cmdClose");
    // Enter closes: a message leaves only by a deliberate Send.
    cmdSend->setAutoDefault(false);
    cmdClose->setAutoDefault(false);
    cmdClose->setDefault(true);
    cmdShowFiles = new QPushButton(QString::fromUtf8(EmailPreviewPresenter::kShowFilesCaption), this);
    cmdShowFiles->setObjectName("cmdShowFiles");
    cmdShowFiles->setAutoDefault(false);
    cmdShowFiles->setVisible(!presenter_.canSend());
    cmdSend->setEnabled(presenter_.canSend());
    bottom->addWidget(cmdShowFiles);
    bottom->addWidget(cmdSend);
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);

    connect(txtBody, &LogTextBox::finishedLoading, this, [this] { restoreTop(*txtBody, 0); });
    connect(chkHide, &QCheckBox::toggled, this, &frmEmailPreview::chkHide_Click);
    connect(cmdSend, &QPushButton::clicked, this, &frmEmailPreview::cmdSend_Click);
    connect(cmdShowFiles, &QPushButton::clicked, this, &frmEmailPreview::cmdShowFiles_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Wide enough for 80 columns of the log, and most of a screen high.
    const QFontMetrics fixed(txtBody->font());
    const int frame = 2 * txtBody->frameWidth() + txtBody->verticalScrollBar()->sizeHint().width();
    const int width = fixed.horizontalAdvance(QString(84, QLatin1Char('M'))) + frame +
                      root->contentsMargins().left() + root->contentsMargins().right();
    int height = 56 * fixed.lineSpacing();
    if (const QScreen* s = screen()) height = std::min(height, s->availableGeometry().height() * 9 / 10);
    resize(width, height);
    split_->setSizes({height * 2 / 5, height * 3 / 5});
    cmdClose->setFocus(Qt::OtherFocusReason);
}

void frmEmailPreview::showMessage() {
    {
        const QSignalBlocker quiet(chkHide);
        chkHide->setChecked(presenter_.hidePersonalDetails());
    }
    txtTo->setText(qs(presenter_.recipient()));
    txtTo->setCursorPosition(0);
    txtSubject->setText(qs(presenter_.subject()));
    txtSubject->setCursorPosition(0);
    txtBody->setLogText(presenter_.body());
    showAttachments();
}

void frmEmailPreview::showAttachments() {
    stopRich();
    const auto& list = presenter_.attachments();
    // The pages stay when the attachments are of the same kinds, as after a switch: they keep their
    // place and the tab shown.
    bool samePages = tabAttachments->count() == qsizetype(list.size());
    for (size_t i = 0; samePages && i < list.size(); ++i)
        samePages = list[i].rich == (qobject_cast<LogTextBox*>(tabAttachments->widget(int(i))) == nullptr);
    if (!samePages) {
        plainViews_.assign(1, txtBody);
        while (tabAttachments->count() > 0) {
            QWidget* page = tabAttachments->widget(0);
            tabAttachments->removeTab(0);
            delete page;
        }
        for (const auto& a : list) {
            const size_t slot = size_t(tabAttachments->count()) + 1;
            if (a.rich) {
                tabAttachments->addTab(richBox(tabAttachments), qs(a.name));
            } else {
                LogTextBox* box = plainBox("txtAttachment", tabAttachments);
                connect(box, &LogTextBox::finishedLoading, this,
                        [this, box, slot] { restoreTop(*box, slot); });
                plainViews_.push_back(box);
                tabAttachments->addTab(box, qs(a.name));
            }
        }
        setTabOrderChain();
    }
    for (size_t i = 0; i < list.size(); ++i) {
        QWidget* page = tabAttachments->widget(int(i));
        tabAttachments->setTabText(int(i), qs(list[i].name));
        if (list[i].rich) {
            richSlot_ = i + 1;
            startRich(*static_cast<QTextEdit*>(page));
        } else {
            static_cast<LogTextBox*>(page)->setLogText(list[i].text);
        }
    }
    const bool none = list.empty();
    lblNoAttachments->setText(qs(presenter_.attachmentsNote()));
    tabAttachments->setVisible(!none);
    lblNoAttachments->setVisible(none);
}

void frmEmailPreview::stopRich() {
    pane_.reset();
    ++richGeneration_;
    richNext_ = 0;
    richBox_ = nullptr;
    richDone_ = true;
}

void frmEmailPreview::startRich(QTextEdit& box) {
    stopRich();
    staged_ = SessionLog{};
    staged_.setFontName(presenter_.document().fontName());
    pane_ = std::make_unique<OutputPane>(box, staged_);
    richBox_ = &box;
    richDone_ = false;
    feedRich();
}

void frmEmailPreview::feedRich() {
    // The document goes into the pane a slice of runs at a time, each slice laid out once, so that a long
    // log renders between window events instead of freezing the window.
    const std::vector<TextRun>& runs = presenter_.document().runs();
    if (!richBox_) return;
    QTextCursor batch(richBox_->document());
    batch.beginEditBlock();
    for (size_t bytes = 0; richNext_ < runs.size() && bytes < kRichSlice; ++richNext_) {
        const TextRun& run = runs[richNext_];
        staged_.setBold(run.format.bold);
        if (run.format.indentTwips != staged_.format().indentTwips) staged_.setIndent(run.format.indentTwips);
        staged_.setFontSize(run.format.fontHalfPoints / 2);
        staged_.setColour(run.format.colour);
        staged_.append(run.text);
        bytes += run.text.size();
    }
    batch.endEditBlock();
    if (richNext_ >= runs.size()) {
        richBox_->moveCursor(QTextCursor::Start);
        restoreTop(*richBox_, richSlot_);
        richDone_ = true;
        return;
    }
    const unsigned generation = richGeneration_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == richGeneration_) feedRich();
    });
}

void frmEmailPreview::setTabOrderChain() {
    // Top to bottom: the header, the body, the tabs and the attachment shown, the check box, the buttons.
    std::vector<QWidget*> chain{txtTo, txtSubject, txtBody, tabAttachments};
    for (int i = 0; i < tabAttachments->count(); ++i) chain.push_back(tabAttachments->widget(i));
    chain.insert(chain.end(), {chkHide, cmdShowFiles, cmdSend, cmdClose});
    for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

bool frmEmailPreview::loaded() const {
    if (!richDone_) return false;
    for (const LogTextBox* box : plainViews_)
        if (!box->loaded()) return false;
    return true;
}

std::vector<int> frmEmailPreview::topLines() const {
    std::vector<int> tops{txtBody->cursorForPosition(kTopLine).blockNumber()};
    for (int i = 0; i < tabAttachments->count(); ++i) {
        QWidget* page = tabAttachments->widget(i);
        if (auto* plain = qobject_cast<QPlainTextEdit*>(page))
            tops.push_back(plain->cursorForPosition(kTopLine).blockNumber());
        else if (auto* rich = qobject_cast<QTextEdit*>(page))
            tops.push_back(rich->cursorForPosition(kTopLine).blockNumber());
        else
            tops.push_back(-1);
    }
    return tops;
}

void frmEmailPreview::restoreTop(QAbstractScrollArea& view, size_t slot) {
    if (slot >= keepTop_.size() || keepTop_[slot] < 0) return;
    const int line = std::exchange(keepTop_[slot], -1);
    if (qobject_cast<QPlainTextEdit*>(&view)) {
        // Unwrapped, the plain boxes scroll by lines.
        view.verticalScrollBar()->setValue(line);
    } else if (auto* rich = qobject_cast<QTextEdit*>(&view)) {
        const QTextBlock block = rich->document()->findBlockByNumber(line);
        if (!block.isValid()) return;
        const QRectF at = rich->document()->documentLayout()->blockBoundingRect(block);
        view.verticalScrollBar()->setValue(int(at.top()));
    }
}

void frmEmailPreview::chkHide_Click(bool checked) {
    // The same lines stay in view, so the two forms compare at a glance.
    keepTop_ = topLines();
    // The rich view lets go of the document before the presenter rebuilds it.
    stopRich();
    presenter_.setHidePersonalDetails(checked);
    showMessage();
}

void frmEmailPreview::cmdShowFiles_Click() {
    if (!presenter_.showLogFiles())
        lblNoMail->setText(qs(presenter_.noMailNote() + "\n" + presenter_.showFilesProblem()));
}

void frmEmailPreview::cmdSend_Click() {
    // A send pumps the window: a second click meanwhile would ask again.
    if (sending_ || !presenter_.canSend()) return;
    sending_ = true;
    cmdSend->setEnabled(false);
    chkHide->setEnabled(false);
    const bool sent = presenter_.send();
    sending_ = false;
    cmdSend->setEnabled(presenter_.canSend());
    chkHide->setEnabled(true);
    if (sent) {
        accept();
    } else {
        cmdSend->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace nimbrel
