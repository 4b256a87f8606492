// A read-only table of texts for the record window: columns with titles and rows of
// cells, shown through a view that asks only for the rows on screen, so a year of
// records opens at once. Rows may be filtered by a key (the date).
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

namespace veltra {

class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    // keys: one per row (may be empty: no filtering by key).
    void SetRows(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows,
                 std::vector<std::string> keys);
    // Only rows whose key is key; empty: every row.
    void SetFilter(const std::string& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void Select();

    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> keys;
    std::string filter;
    std::vector<int> shown;  // indices of the rows shown
};

}  // namespace veltra
