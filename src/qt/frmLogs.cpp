#include "qt/frmLogs.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "qt/frmCompare.h"
#include "qt/frmLogDetails.h"
#include "qt/frmSession.h"
#include "qt/logs_model_qt.h"
#include "qt/qt_ui.h"
#include "qt/support/modal_qt.h"
#include "qt/support/toolbar_qt.h"
#include "qt/support/twips_qt.h"

namespace nimbrel {

frmLogs::frmLogs(App& app, QWidget* parent) : QDialog(parent), app_(app), logs_(app, *this) {
    ensureGuiResources();
    setObjectName("frmLogs");
    setWindowTitle(LogsList::kCaption);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Toolbar = makeKeyedToolbar(this, LogsList::kToolbarButtons,
                               [this](const QString& key) { Toolbar_ButtonClick(key); });
    root->addWidget(Toolbar);

    grdLogs = new QTableView(this);
    grdLogs->setObjectName("grdLogs");
    model_ = new LogsModel(logs_, grdLogs);
    grdLogs->setModel(model_);
    grdLogs->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Two rows may be chosen, for Compare.
    grdLogs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdLogs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLogs->verticalHeader()->hide();
    grdLogs->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdLogs->verticalHeader()->setDefaultSectionSize(grdLogs->fontMetrics().height() + 6);
    grdLogs->horizontalHeader()->setHighlightSections(false);
    grdLogs->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdLogs->setWordWrap(false);
    grdLogs->setFixedSize(twips::toPixelsX(kGridWidth), twips::toPixelsY(kGridHeight));
    root->addWidget(grdLogs, 1);
    connect(grdLogs, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { logs_.grdLogs_DblClick(index.row()); });

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    root->addWidget(StatusBar);
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load: the header and widths, the images, then the list.
    grdLogs->setColumnWidth(0, twips::toPixelsX(LogsList::kNumberWidth));
    grdLogs->setColumnWidth(1, twips::toPixelsX(LogsList::kDateWidth));
    grdLogs->setColumnWidth(3, twips::toPixelsX(LogsList::kSizeWidth));
    grdLogs->setColumnWidth(2, twips::toPixelsX(LogsList::filenameWidth(kGridWidth)));
    setToolbarImages(Toolbar);
    logs_.Form_Load();
    connect(grdLogs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&) { selectionToList(); });
    connect(grdLogs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection&) { selectionToList(); });
}

frmLogs::~frmLogs() = default;

void frmLogs::Toolbar_ButtonClick(const QString& key) { logs_.Toolbar_ButtonClick(key.toStdString()); }

void frmLogs::refresh() {
    // The selection follows the list's choice, not the other way round, while the rows are replaced.
    QSignalBlocker block(grdLogs->selectionModel());
    model_->reload();
    for (QAction* a : Toolbar->actions()) {
        if (a->data() == "Open") a->setEnabled(logs_.openEnabled());
        if (a->data() == "Clear") a->setEnabled(logs_.clearEnabled());
        if (a->data() == "Compare") a->setEnabled(logs_.compareEnabled());
    }
    if (logs_.selected() >= 0) {
        const QModelIndex first = model_->index(logs_.selected(), 1);
        grdLogs->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grdLogs->scrollToTop();
    }
}

void frmLogs::showLogDetails() {
    frmLogDetails window(app_, this);
    runModal(window);
}

void frmLogs::selectionToList() {
    const QModelIndex current = grdLogs->selectionModel()->currentIndex();
    logs_.select(current.isValid() ? current.row() : -1);
    // The number column cannot be selected, so rows are gathered from their selected cells.
    std::vector<int> rows;
    for (const QModelIndex& index : grdLogs->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    logs_.selectRows(rows);
    for (QAction* a : Toolbar->actions())
        if (a->data() == "Compare") a->setEnabled(logs_.compareEnabled());
}

void frmLogs::showCompare(const std::string& olderPath, const std::string& newerPath) {
    frmCompare window(app_, olderPath, newerPath, this);
    runModal(window);
}

void frmLogs::showSession() {
    frmSession window(app_, this);
    runModal(window);
}

void frmLogs::closeWindow() { accept(); }

}  // namespace nimbrel
