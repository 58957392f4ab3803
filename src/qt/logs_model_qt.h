#pragma once
// The logs list's rows as a Qt table model: the view asks only for the rows it shows, so thousands of
// saved logs cost no widget each.
#include <QAbstractTableModel>

namespace nimbrel {

class LogsList;

class LogsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LogsModel(const LogsList& list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), list_(list) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The list's rows changed.
    void reload();

private:
    const LogsList& list_;
};

}  // namespace nimbrel
