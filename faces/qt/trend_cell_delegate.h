// Paints the trend grid's cells straight from its model: a drawn item as a coloured
// tile with its text, an omission as a grey number (or nothing when hidden), the
// groups told apart by a faint tint and a rule before each.
#pragma once

#include <QStyledItemDelegate>

namespace veltra {

class TrendCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace veltra
