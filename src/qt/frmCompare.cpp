#include "qt/frmCompare.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "qt/qt_ui.h"
#include "qt/support/toolbar_qt.h"
#include "qt/support/twips_qt.h"

namespace nimbrel {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

frmCompare::frmCompare(App& app, const std::string& olderPath, const std::string& newerPath, QWidget* parent)
    : QDialog(parent), compare_(app, olderPath, newerPath) {
    ensureGuiResources();
    setObjectName("frmCompare");
    setWindowTitle(ComparePresenter::kCaption);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Toolbar = makeKeyedToolbar(this, ComparePresenter::kToolbarButtons, [this](const QString&) { accept(); });
    setToolbarImages(Toolbar);
    root->addWidget(Toolbar);

    auto* files = new QVBoxLayout;
    files->setContentsMargins(6, 4, 6, 4);
    lblOlder = new QLabel(this);
    lblOlder->setObjectName("lblOlder");
    lblNewer = new QLabel(this);
    lblNewer->setObjectName("lblNewer");
    files->addWidget(lblOlder);
    files->addWidget(lblNewer);
    root->addLayout(files);

    tvwDifferences = new QTreeWidget(this);
    tvwDifferences->setObjectName("tvwDifferences");
    tvwDifferences->setColumnCount(3);
    tvwDifferences->setHeaderLabels(
        {ComparePresenter::kColumns[0], ComparePresenter::kColumns[1], ComparePresenter::kColumns[2]});
    tvwDifferences->setRootIsDecorated(false);
    tvwDifferences->setItemsExpandable(false);
    tvwDifferences->setSelectionMode(QAbstractItemView::NoSelection);
    tvwDifferences->setAlternatingRowColors(true);
    tvwDifferences->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tvwDifferences->header()->setStretchLastSection(true);
    tvwDifferences->setColumnWidth(0, twips::toPixelsX(ComparePresenter::kRowWidth));
    tvwDifferences->setColumnWidth(1, twips::toPixelsX(ComparePresenter::kOlderWidth));
    tvwDifferences->setMinimumSize(twips::toPixelsX(ComparePresenter::kListWidth),
                                   twips::toPixelsY(ComparePresenter::kListHeight));
    root->addWidget(tvwDifferences, 1);

    chkShowAll = new QCheckBox(ComparePresenter::kShowAllText, this);
    chkShowAll->setObjectName("chkShowAll");
    chkShowAll->setContentsMargins(6, 0, 0, 0);
    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(6, 4, 6, 4);
    boxRow->addWidget(chkShowAll);
    root->addLayout(boxRow);
    connect(chkShowAll, &QCheckBox::toggled, this, [this](bool on) {
        compare_.setShowAll(on);
        refresh();
    });

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    lblSummary = new QLabel(StatusBar);
    lblSummary->setObjectName("lblSummary");
    lblSummary->setContentsMargins(4, 0, 0, 0);
    StatusBar->addWidget(lblSummary, 1);
    root->addWidget(StatusBar);

    compare_.Form_Load();
    refresh();
}

void frmCompare::refresh() {
    lblOlder->setText(q(compare_.olderHeading()));
    lblOlder->setToolTip(q(compare_.olderPath()));
    lblNewer->setText(q(compare_.newerHeading()));
    lblNewer->setToolTip(q(compare_.newerPath()));
    chkShowAll->setEnabled(!compare_.failed());
    tvwDifferences->clear();
    QFont bold = tvwDifferences->font();
    bold.setBold(true);
    for (const auto& g : compare_.groups()) {
        auto* section = new QTreeWidgetItem(tvwDifferences, {q(g.section)});
        section->setFirstColumnSpanned(true);
        section->setFont(0, bold);
        for (const auto& l : g.lines) {
            auto* row = new QTreeWidgetItem(section, {q(l.label), q(l.older), q(l.newer)});
            for (int c = 0; c < 3; ++c) row->setToolTip(c, row->text(c));
            if (ComparePresenter::olderGreyed(l.change))
                row->setForeground(1, palette().color(QPalette::Disabled, QPalette::Text));
            if (ComparePresenter::newerGreyed(l.change))
                row->setForeground(2, palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
    tvwDifferences->expandAll();
    lblSummary->setText(q(compare_.summary()));
    sizeColumns();
}

void frmCompare::sizeColumns() {
    const QFontMetrics metrics(tvwDifferences->font());
    const int padding = 2 * tvwDifferences->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    auto width = [&](const std::string& text) { return metrics.horizontalAdvance(q(text)) + padding; };
    std::array<int, 3> needed{};
    for (int c = 0; c < 3; ++c) needed[size_t(c)] = width(ComparePresenter::kColumns[c]);
    // The section headings span the row; the differences' texts size the columns.
    for (const auto& g : compare_.groups())
        for (const auto& l : g.lines) {
            needed[0] = std::max(needed[0], width(l.label) + tvwDifferences->indentation());
            needed[1] = std::max(needed[1], width(l.older));
            needed[2] = std::max(needed[2], width(l.newer));
        }
    const auto widths =
        ComparePresenter::ColumnWidths(needed, tvwDifferences->viewport()->width(), twips::toPixelsX(600));
    for (int c = 0; c < 3; ++c) tvwDifferences->setColumnWidth(c, widths[size_t(c)]);
}

void frmCompare::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    sizeColumns();
}

void frmCompare::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sizeColumns();
}

}  // namespace nimbrel
