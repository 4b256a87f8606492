// The record window's chart of the newest draws' sums: the sums as a line, each point
// coloured 大 or 小, their mean dashed across; under the plot a row of 大/小 marks and a
// row of 单/双 marks, the periods' serials (NNN) and a legend.
#pragma once

#include <QWidget>
#include <vector>

#include "window/record_view.h"

namespace veltra {

class TrendChart : public QWidget {
    Q_OBJECT
  public:
    explicit TrendChart(QWidget* parent);

    void SetPoints(std::vector<TrendPoint> points);
    int PointCount() const { return static_cast<int>(points.size()); }
    // The mean of the sums shown; 0 without points.
    double Mean() const { return mean; }
    QSize sizeHint() const override { return {720, 240}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<TrendPoint> points;
    double mean = 0;
};

}  // namespace veltra
