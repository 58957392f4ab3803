#include "qt/logs_model_qt.h"

#include "logbrowser/logs_list.h"

namespace nimbrel {

int LogsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.rowCount());
}

int LogsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LogsList::kColumns;
}

QVariant LogsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) {
        // Asked for the rows on screen only: their files' dates and sizes are read now.
        const LogRow& r = list_.row(static_cast<size_t>(index.row()));
        switch (index.column()) {
            case 0:
                return QString::fromStdString(r.number);
            case 1:
                return QString::fromStdString(r.date);
            case 2:
                return QString::fromStdString(r.filename);
            case 3:
                return QString::fromStdString(r.size);
        }
    }
    if (role == Qt::TextAlignmentRole && LogsList::columnRightAligned(index.column()))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LogsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < LogsList::kColumns)
        return QString(LogsList::kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags LogsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (!LogsList::columnSelectable(index.column())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void LogsModel::reload() {
    beginResetModel();
    endResetModel();
}

}  // namespace nimbrel
