// The record window's table model.
#include "faces/qt/record_table_model.h"

#include <QColor>

namespace veltra {

// Holds the record window's texts as columns, rows and one key per row, plus a list of the indices
// of the rows that pass the key filter, and the Qt view reads rows only through that list. SetRows
// and SetFilter both rebuild the list with Select inside a model reset, so attached views drop
// their state and ask again for counts and cells. The counts, cells and headers are given only for
// the top level, as a flat table has no children.
void RecordTableModel::SetRows(std::vector<std::string> newColumns,
                               std::vector<std::vector<std::string>> newRows,
                               std::vector<std::string> newKeys) {
    beginResetModel();
    columns = std::move(newColumns);
    rows = std::move(newRows);
    keys = std::move(newKeys);
    // Select runs before endResetModel so the view never sees shown out of step with rows.
    Select();
    endResetModel();
}

void RecordTableModel::SetFilter(const std::string& key) {
    beginResetModel();
    filter = key;
    Select();
    endResetModel();
}

void RecordTableModel::Select() {
    shown.clear();
    shown.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row without a key is shown only while the filter is empty. With three rows, keys
        // {"a","b"} and filter "b", shown becomes {1}.
        if (filter.empty() || (i < keys.size() && keys[i] == filter)) {
            shown.push_back(static_cast<int>(i));
        }
    }
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    // The view's row number is an index into shown, not into rows. Rows past the filtered count,
    // and columns past a short row, give an empty QVariant.
    if (!index.isValid() || index.row() >= static_cast<int>(shown.size())) return {};
    const auto& row = rows[static_cast<size_t>(shown[static_cast<size_t>(index.row())])];
    if (index.column() >= static_cast<int>(row.size())) return {};
    const std::string& cell = row[static_cast<size_t>(index.column())];
    if (role == Qt::DisplayRole) return QString::fromStdString(cell);
    // Only these two exact cell texts get their own foreground colour; every other cell keeps the
    // view's default.
    if (role == Qt::ForegroundRole && (cell == "中" || cell == "挂")) {
        return QColor(QRgb(cell == "中" ? 0xc01f2au : 0x6a6a6au));
    }
    return {};
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section < static_cast<int>(columns.size())) {
        return QString::fromStdString(columns[static_cast<size_t>(section)]);
    }
    return {};
}

}  // namespace veltra
