// The trend of the newest draws, painted: the sum of each draw as a line with its mean,
// a mark per draw coloured by 大/小 (above the line) and 单/双 (below it), and period
// numbers along the axis.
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
