// The trend grid's cell painting: a fill and one text per cell, no style calls.
#include "faces/qt/trend_cell_delegate.h"

#include <QPainter>

#include "faces/qt/trend_grid_model.h"

namespace veltra {
namespace {

// Paints each cell of a TrendGridModel by hand. It fills the background, alternating the shade by
// group, draws a bottom rule, adds a left rule where the group changes, and then draws either a
// rounded tile in the group's colour for a hit or plain centred text. Cells of any other model
// fall back to the standard delegate painting.
const QColor kInk(0x5a, 0x2a, 0x1a);
const QColor kOmission(0xa8, 0x9c, 0x8c);
const QColor kRule(0xd8, 0xc8, 0xa8);
const QColor kPaper(0xff, 0xfd, 0xf9);
const QColor kTint(0xf6, 0xef, 0xe2);

// Any value outside the listed groups falls back to the ink colour.
QColor GroupColour(TrendGroup group) {
    switch (group) {
        case TrendGroup::kSum:
            return {0xc0, 0x1f, 0x2a};
        case TrendGroup::kBigSmall:
            return {0x2a, 0x6f, 0xc0};
        case TrendGroup::kOddEven:
            return {0xc8, 0x7a, 0x0a};
        case TrendGroup::kForm:
            return {0x3a, 0x8a, 0x4a};
        case TrendGroup::kSpread:
            return {0x7a, 0x4a, 0xb0};
        case TrendGroup::kFace:
            return {0x1a, 0x80, 0x88};
    }
    return kInk;
}

}  // namespace

void TrendCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* model = qobject_cast<const TrendGridModel*>(index.model());
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect cell = option.rect;
    const int row = index.row();
    const int column = index.column();
    const TrendColumn* item = model->ColumnAt(column);
    // Where before is null, the left group rule is drawn as for a group change.
    const TrendColumn* before = model->ColumnAt(column - 1);
    // Every other group on a faint tint, so a row's groups are told apart at a glance.
    const bool tinted = item && (static_cast<int>(item->group) % 2 == 1);
    painter->fillRect(cell, tinted ? kTint : kPaper);
    painter->setPen(kRule);
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (item && (!before || before->group != item->group)) {
        painter->drawLine(cell.topLeft(), cell.bottomLeft());
    }
    const QString text = model->CellText(row, column);
    // A cell without text keeps only its fill and rules.
    if (text.isEmpty()) return;
    QFont font = option.font;
    if (model->Hit(row, column)) {
        // A tile a little smaller than the cell, in the group's colour.
        const QRect tile = cell.adjusted(2, 2, -2, -2);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(GroupColour(item->group));
        painter->drawRoundedRect(tile, 3, 3);
        // Antialiasing is switched on only for the rounded tile and turned off again after it.
        painter->setRenderHint(QPainter::Antialiasing, false);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(cell, Qt::AlignCenter, text);
        return;
    }
    // Only cells with a column item in the draws part are omission numbers and get the grey pen;
    // all other text uses ink.
    const bool omission = item && model->ModelPart() == TrendGridModel::Part::kDraws;
    // Only the first column of the footer is bold; setBold(false) also clears any bold from the
    // option font elsewhere.
    font.setBold(model->ModelPart() == TrendGridModel::Part::kFooter && column == 0);
    painter->setFont(font);
    painter->setPen(omission ? kOmission : kInk);
    painter->drawText(cell, Qt::AlignCenter, text);
}

}  // namespace veltra
