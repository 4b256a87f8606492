// The painted trend.
#include "faces/qt/trend_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

namespace veltra {
namespace {

// Paints a trend of sums from a list of TrendPoints. SetPoints stores the points, caches their
// mean sum and schedules a repaint. paintEvent draws a grid for sums 3 to 18 and a title with the
// count and the mean. With points present it also draws a dashed mean line, the sum line with a
// dot per point, two rows of square marks, sampled period labels and a legend. The margins leave
// room around the plot for the axis numbers, the title and the rows of marks below it.
const QColor kBig(0xc0, 0x1f, 0x2a);
const QColor kSmall(0x2a, 0x6f, 0xc0);
const QColor kOdd(0xd6, 0x8a, 0x12);
const QColor kEven(0x3a, 0x9a, 0x4a);
// The left margin holds the axis numbers and the top margin the title line.
constexpr int kLeft = 34;
constexpr int kRight = 10;
constexpr int kTop = 22;
constexpr int kBottom = 58;  // the marks and the period numbers

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(360, 200);
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChart::SetPoints(std::vector<TrendPoint> newPoints) {
    points = std::move(newPoints);
    double total = 0;
    for (const TrendPoint& p : points) total += p.sum;
    // An empty list gives mean 0, which is never drawn, because paintEvent stops after the title
    // when there are no points.
    mean = points.empty() ? 0 : total / static_cast<double>(points.size());
    update();
}

void TrendChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xff, 0xfd, 0xf9));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot(kLeft, kTop, width() - kLeft - kRight, height() - kTop - kBottom);
    // Sums run 3..18.
    const auto yOf = [&](double sum) { return plot.bottom() - (sum - 3) / 15.0 * plot.height(); };
    const int n = static_cast<int>(points.size());
    const auto xOf = [&](int i) {
        // A single point is centred, which also avoids dividing by n - 1 = 0. With n = 5 and a
        // plot 400 wide, point 2 sits 200 from the left.
        return n <= 1 ? plot.center().x() : plot.left() + plot.width() * i / (n - 1);
    };

    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    painter.setPen(QColor(0xe6, 0xdc, 0xc8));
    for (int sum = 3; sum <= 18; sum += 3) {
        painter.drawLine(QPointF(plot.left(), yOf(sum)), QPointF(plot.right(), yOf(sum)));
        // The pen switches to ink for each axis number and back to the grid colour for the next
        // line.
        painter.setPen(QColor(0x5a, 0x2a, 0x1a));
        painter.drawText(QRectF(0, yOf(sum) - 7, kLeft - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(sum));
        painter.setPen(QColor(0xe6, 0xdc, 0xc8));
    }
    painter.setPen(QColor(0x5a, 0x2a, 0x1a));
    painter.drawText(QRectF(kLeft, 2, plot.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                     n == 0 ? QStringLiteral("没有开奖记录")
                            : QStringLiteral("和值走势（最近 %1 期），均值 %2")
                                  .arg(n)
                                  .arg(mean, 0, 'f', 2));
    if (n == 0) return;

    QPen meanPen(QColor(0x8a, 0x1a, 0x1f), 1, Qt::DashLine);
    painter.setPen(meanPen);
    painter.drawLine(QPointF(plot.left(), yOf(mean)), QPointF(plot.right(), yOf(mean)));

    QPainterPath line;
    for (int i = 0; i < n; ++i) {
        const QPointF at(xOf(i), yOf(points[static_cast<size_t>(i)].sum));
        if (i == 0) {
            line.moveTo(at);
        } else {
            line.lineTo(at);
        }
    }
    painter.setPen(QPen(QColor(0x5a, 0x2a, 0x1a), 1.5));
    painter.drawPath(line);

    // Two rows of marks under the plot: 大/小, then 单/双.
    const double size = std::clamp(plot.width() / std::max(n, 1) - 1.0, 2.0, 8.0);
    const double bigRow = plot.bottom() + 6;
    const double oddRow = bigRow + size + 4;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const TrendPoint& p = points[static_cast<size_t>(i)];
        painter.setBrush(p.big ? kBig : kSmall);
        painter.drawEllipse(QPointF(xOf(i), yOf(p.sum)), 2.5, 2.5);
        painter.drawRect(QRectF(xOf(i) - size / 2, bigRow, size, size));
        painter.setBrush(p.odd ? kOdd : kEven);
        painter.drawRect(QRectF(xOf(i) - size / 2, oddRow, size, size));
    }
    // Period numbers: serials, as many as fit.
    painter.setPen(QColor(0x5a, 0x2a, 0x1a));
    const double labelRow = oddRow + size + 4;
    // Labels are 40 wide, so every one-th point is labelled. With 100 points on a plot 400 wide:
    // 100*40/400 = 10, plus 1, so every 11th point.
    const int every = std::max(1, static_cast<int>(n * 40 / std::max(plot.width(), 1.0)) + 1);
    for (int i = 0; i < n; i += every) {
        const QString period = QString::fromStdString(points[static_cast<size_t>(i)].period);
        // Only the last three characters of each period are shown, to fit the 40-pixel label box.
        painter.drawText(QRectF(xOf(i) - 20, labelRow, 40, 12), Qt::AlignCenter, period.right(3));
    }
    // The legend.
    const double legendY = height() - 14.0;
    double x = kLeft;
    for (const auto& [colour, text] :
         {std::pair{kBig, QStringLiteral("大")}, std::pair{kSmall, QStringLiteral("小")},
          std::pair{kOdd, QStringLiteral("单")}, std::pair{kEven, QStringLiteral("双")}}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(QRectF(x, legendY + 2, 8, 8));
        painter.setPen(QColor(0x5a, 0x2a, 0x1a));
        painter.drawText(QRectF(x + 10, legendY, 20, 12), Qt::AlignLeft | Qt::AlignVCenter, text);
        // Each swatch and its one-character text take 34 pixels before the next one begins.
        x += 34;
    }
}

}  // namespace veltra
