// The trend grid as a table model over one span of the trend view: either the draws
// (one row per draw: period, numbers, then every item column) or the statistics rows
// under them. Cell texts are made when the view asks for a cell on screen, from the
// span's compact rows, so a year of draws costs no text until it is shown.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "window/trend_view.h"

namespace veltra {

class TrendGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum class Part { kDraws, kFooter };
    // The period and the numbers come before the item columns.
    static constexpr int kLeadColumns = 2;

    TrendGridModel(Part part, QObject* parent) : QAbstractTableModel(parent), part(part) {}

    // Shows span with columns; both must outlive the model's use of them (the window
    // keeps the view they belong to).
    void SetSpan(const std::vector<TrendColumn>* columns, const TrendSpanView* span);
    // Whether cells without their item show the omission (otherwise they stay empty).
    void SetShowOmissions(bool on);
    bool ShowOmissions() const { return showOmissions; }

    Part ModelPart() const { return part; }
    // The item column at a model column; nullptr for the lead columns.
    const TrendColumn* ColumnAt(int column) const;
    // A draw's cell holds its column's item (always false for the footer).
    bool Hit(int row, int column) const;
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    Part part;
    const std::vector<TrendColumn>* columns = nullptr;
    const TrendSpanView* span = nullptr;
    bool showOmissions = true;
};

}  // namespace veltra
