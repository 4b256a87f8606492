// The trend grid's model: texts made per cell on request.
#include "faces/qt/trend_grid_model.h"

namespace veltra {

// Resets the whole model, so attached views drop every row, column and header they knew and ask
// again. Either pointer may be null: then rowCount or columnCount gives 0 and CellText gives empty
// text.
void TrendGridModel::SetSpan(const std::vector<TrendColumn>* newColumns,
                             const TrendSpanView* newSpan) {
    beginResetModel();
    columns = newColumns;
    span = newSpan;
    endResetModel();
}

void TrendGridModel::SetShowOmissions(bool on) {
    // No change means nothing to repaint.
    if (on == showOmissions) return;
    showOmissions = on;
    // Only the draws part shows omissions, and only from the item columns on. The lead columns and
    // the footer never depend on the switch. The guard keeps index() from being asked for cells of
    // an empty table.
    if (part == Part::kDraws && rowCount() > 0 && columnCount() > kLeadColumns) {
        emit dataChanged(index(0, kLeadColumns), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole});
    }
}

// Model column kLeadColumns maps to columns[0]. For example, model column 5 is item 3. A column
// past the list, a lead column or a missing list gives nullptr.
const TrendColumn* TrendGridModel::ColumnAt(int column) const {
    if (!columns || column < kLeadColumns) return nullptr;
    const size_t at = static_cast<size_t>(column - kLeadColumns);
    return at < columns->size() ? &(*columns)[at] : nullptr;
}

bool TrendGridModel::Hit(int row, int column) const {
    // An omission of 0 means this draw holds the column's item.
    if (part != Part::kDraws || !span || !ColumnAt(column)) return false;
    return span->Omission(static_cast<size_t>(row), static_cast<size_t>(column - kLeadColumns),
                          columns->size()) == 0;
}

QString TrendGridModel::CellText(int row, int column) const {
    if (!span || row < 0 || row >= rowCount()) return {};
    const size_t r = static_cast<size_t>(row);
    // In footer rows, column 1 has no item, so ColumnAt gives nullptr and the cell stays empty.
    // The window spans the row's name over it.
    if (part == Part::kFooter) {
        const TrendFooterRow& footer = span->footer[r];
        if (column == 0) return QString::fromStdString(footer.name);
        const TrendColumn* c = ColumnAt(column);
        const size_t at = static_cast<size_t>(column - kLeadColumns);
        return c && at < footer.cells.size() ? QString::fromStdString(footer.cells[at]) : QString();
    }
    const TrendDrawRow& draw = span->draws[r];
    if (column == 0) return QString::fromStdString(draw.period);
    if (column == 1) {
        return QStringLiteral("%1 %2 %3").arg(draw.faces[0]).arg(draw.faces[1]).arg(draw.faces[2]);
    }
    const TrendColumn* c = ColumnAt(column);
    if (!c) return {};
    const int omission =
        span->Omission(r, static_cast<size_t>(column - kLeadColumns), columns->size());
    if (omission == 0) {
        // For face columns 1..6, a hit shows how often that face came up in the draw. For example,
        // faces 2 2 5 show 2 under face 2. Other items show their hitText.
        if (c->face >= 1 && c->face <= 6) {
            return QString::number(draw.faceCounts[static_cast<size_t>(c->face - 1)]);
        }
        return QString::fromStdString(c->hitText);
    }
    // A miss shows how many draws the item has been missing, or nothing while omissions are
    // switched off.
    return showOmissions ? QString::number(omission) : QString();
}

int TrendGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    if (parent.isValid() || !span) return 0;
    return static_cast<int>(part == Part::kDraws ? span->draws.size() : span->footer.size());
}

int TrendGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !columns) return 0;
    return kLeadColumns + static_cast<int>(columns->size());
}

QVariant TrendGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole) {
        // The footer's name column and the item columns carry tooltips. The number columns carry
        // none.
        if (part == Part::kFooter && index.column() == 0) {
            return QString::fromStdString(span->footer[static_cast<size_t>(index.row())].toolTip);
        }
        if (const TrendColumn* c = ColumnAt(index.column())) {
            return QString::fromStdString(c->toolTip);
        }
    }
    return {};
}

QVariant TrendGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (part == Part::kFooter && span && section >= 0 && section < rowCount()) {
            const TrendFooterRow& footer = span->footer[static_cast<size_t>(section)];
            if (role == Qt::DisplayRole) return QString::fromStdString(footer.name);
            if (role == Qt::ToolTipRole) return QString::fromStdString(footer.toolTip);
        }
        return {};
    }
    const TrendColumn* c = ColumnAt(section);
    if (role == Qt::DisplayRole) {
        // The lead headers start with a line break, so their names sit on the second line, level
        // with the item names under their group names.
        if (section == 0) return QStringLiteral("\n期号");
        if (section == 1) return QStringLiteral("\n开奖号码");
        if (!c) return {};
        // The group's name over its first column only, so each group reads as one.
        const TrendColumn* before = ColumnAt(section - 1);
        const bool first = !before || before->group != c->group;
        return QString::fromStdString((first ? c->groupName : std::string()) + "\n" + c->name);
    }
    if (role == Qt::ToolTipRole && c) return QString::fromStdString(c->toolTip);
    return {};
}

}  // namespace veltra
