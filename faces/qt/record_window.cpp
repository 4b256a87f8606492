// The record window.
#include "faces/qt/record_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

#include "faces/qt/record_table_model.h"
#include "faces/qt/trend_chart.h"

namespace veltra {
namespace {

// Builds the record window as one vertical stack: a tally table, the trend chart, a bar holding
// the date filter, the notification switch and the export button, the forecast table, a separate
// table under its own heading, and a status line. SetView refills the three table models from a
// RecordView and rebuilds the date list from the dates of both forecast lists. FilterByDate then
// applies the chosen date to both forecast models. Export gets a path from chooseSavePath and
// passes it to SaveExport, which takes the bytes from onExport and writes them through QSaveFile.
// The suggested file name goes from SetView to Export as a dynamic property.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Every table is read-only, selects whole rows and carries the given objectName, so it can be
// found by name.
QTableView* MakeTable(QWidget* parent, RecordTableModel* model, const char* name) {
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromUtf8(name));
    table->setModel(model);
    table->verticalHeader()->setVisible(false);
    // Fixed row heights: the view never measures rows that are not on screen.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is 22 pixels high.
    table->verticalHeader()->setDefaultSectionSize(22);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Widths from the header and the first rows only: measuring every row of a year
    // would cost more than the whole window.
    table->horizontalHeader()->setResizeContentsPrecision(40);
    // The last column stretches to fill whatever width the other columns leave.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    return table;
}

}  // namespace

RecordWindow::RecordWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QString::fromUtf8(kRecordWindow));
    setWindowTitle(QStringLiteral("记录与走势"));
    resize(860, 720);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("实盘记录（只计开奖前发出的预测；随机 = 同样的预测靠运气的中奖率）"), this);
    heading->setObjectName(QStringLiteral("标签_实盘记录说明"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    tally = new RecordTableModel(this);
    tallyTable = MakeTable(this, tally, record_control::kTallyTable);
    // The tally is capped at 110 pixels, so the stretch factors below share the rest of the
    // height: 2 for the chart, 3 for the forecasts and 2 for the separate table.
    tallyTable->setMaximumHeight(110);
    layout->addWidget(tallyTable);

    chart = new TrendChart(this);
    chart->setObjectName(QString::fromUtf8(record_control::kTrendChart));
    layout->addWidget(chart, 2);

    auto* bar = new QHBoxLayout();
    auto* dateLabel = new QLabel(QStringLiteral("实盘预测，日期："), this);
    dateLabel->setObjectName(QStringLiteral("标签_日期"));
    bar->addWidget(dateLabel);
    dateFilter = new QComboBox(this);
    dateFilter->setObjectName(QString::fromUtf8(record_control::kDateFilter));
    dateFilter->setMinimumWidth(130);
    bar->addWidget(dateFilter);
    bar->addStretch(1);
    notify = new QCheckBox(QStringLiteral("新开奖通知"), this);
    notify->setObjectName(QString::fromUtf8(record_control::kNotifyCheck));
    bar->addWidget(notify);
    auto* exportButton = new QPushButton(QStringLiteral("导出CSV"), this);
    exportButton->setObjectName(QString::fromUtf8(record_control::kExportButton));
    exportButton->setAutoDefault(false);
    bar->addWidget(exportButton);
    layout->addLayout(bar);

    forecasts = new RecordTableModel(this);
    forecastTable = MakeTable(this, forecasts, record_control::kForecastTable);
    layout->addWidget(forecastTable, 3);
    // The status label is created here but added to the layout only after the separate table, so
    // it stays the bottom row.
    status = new QLabel(this);
    // Forecasts of simulated and other draws that are not real: apart, under a heading
    // that says they do not count, and only while there are any.
    apartHeading = new QLabel(this);
    apartHeading->setObjectName(QString::fromUtf8(record_control::kApartHeading));
    apartHeading->setStyleSheet(QStringLiteral("font-weight: bold; color: #C62828;"));
    layout->addWidget(apartHeading);
    apart = new RecordTableModel(this);
    apartTable = MakeTable(this, apart, record_control::kApartTable);
    layout->addWidget(apartTable, 2);
    status->setObjectName(QString::fromUtf8(record_control::kStatusLabel));
    layout->addWidget(status);

    // SetView blocks this signal while it refills the list and then calls FilterByDate once
    // itself.
    QObject::connect(dateFilter, &QComboBox::currentIndexChanged, this,
                     [this] { FilterByDate(); });
    QObject::connect(notify, &QCheckBox::toggled, this, [this](bool on) {
        // With no onNotifyChanged set, a toggle only changes the box.
        if (onNotifyChanged) onNotifyChanged(on);
    });
    QObject::connect(exportButton, &QPushButton::clicked, this, [this] { Export(); });
    // This is the default chooser; it can be replaced after construction, and Export only calls
    // it.
    chooseSavePath = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("导出CSV"), suggested,
                                            QStringLiteral("CSV (*.csv)"));
    };
}

void RecordWindow::SetView(const RecordView& view) {
    // The tally gets no keys and its filter is never set, so Select always shows all of its rows.
    std::vector<std::string> none;
    tally->SetRows(view.tallyColumns, view.tallyRows, none);
    tallyTable->resizeColumnsToContents();
    chart->SetPoints(view.trend);

    // Both forecast tables are filtered by the same date.
    std::set<std::string, std::greater<>> days;
    const auto fill = [&days](RecordTableModel* model, const std::vector<std::string>& columns,
                              const std::vector<RecordRow>& shown) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> dates;
        rows.reserve(shown.size());
        dates.reserve(shown.size());
        for (const RecordRow& row : shown) {
            rows.push_back(row.cells);
            dates.push_back(row.date);
            days.insert(row.date);
        }
        // The dates become the model's keys, one per row, which SetFilter compares against.
        model->SetRows(columns, std::move(rows), std::move(dates));
    };
    fill(forecasts, view.forecastColumns, view.forecasts);
    fill(apart, view.apartColumns, view.apartForecasts);
    const bool anyApart = !view.apartForecasts.empty();
    apartHeading->setText(Q(view.apartHeading));
    // The heading and the separate table are hidden whenever the view has no such forecasts.
    apartHeading->setVisible(anyApart);
    apartTable->setVisible(anyApart);
    {
        // The day chosen before stays chosen when it is still there.
        const QString chosen = dateFilter->currentData().toString();
        // Blocking the combo's signals keeps clear, addItem and setCurrentIndex from running
        // FilterByDate on each change; a single call follows after the block.
        const QSignalBlocker quiet(dateFilter);
        dateFilter->clear();
        // The first item carries an empty QString, which becomes the empty filter that shows every
        // row.
        dateFilter->addItem(QStringLiteral("全部日期"), QString());
        for (const std::string& day : days) dateFilter->addItem(Q(day), Q(day));
        const int at = dateFilter->findData(chosen);
        // If the earlier date is gone, findData returns -1 and the choice falls back to all dates.
        // On the first call chosen is empty, so it matches this first item.
        dateFilter->setCurrentIndex(at < 0 ? 0 : at);
    }
    FilterByDate();
    // Columns are sized after filtering, so their widths come from the rows now shown.
    forecastTable->resizeColumnsToContents();
    if (anyApart) apartTable->resizeColumnsToContents();
    {
        // Setting the box from the view must not report back through onNotifyChanged as if the
        // user had switched it.
        const QSignalBlocker quiet(notify);
        notify->setChecked(view.notify);
    }
    status->setText(Q(view.status));
    // Export reads this property back as the name it suggests to the save dialog.
    setProperty("exportName", Q(view.exportName));
}

void RecordWindow::FilterByDate() {
    const std::string day = dateFilter->currentData().toString().toStdString();
    forecasts->SetFilter(day);
    apart->SetFilter(day);
}

void RecordWindow::Export() {
    if (!chooseSavePath) return;
    const QString path = chooseSavePath(property("exportName").toString());
    // An empty path means the user cancelled, and nothing is written.
    if (path.isEmpty()) return;
    SaveExport(path);
}

bool RecordWindow::SaveExport(const QString& path) {
    // Without onExport, a default-constructed RecordExport is used.
    const RecordExport record = onExport ? onExport() : RecordExport{};
    // A record that could not be read is not exported in part: nothing is written.
    if (!record.error.empty()) {
        status->setText(QStringLiteral("导出失败：%1").arg(Q(record.error)));
        QMessageBox::warning(this, QStringLiteral("导出CSV"),
                             QStringLiteral("导出失败，没有写入文件：%1").arg(Q(record.error)));
        return false;
    }
    // Written beside the target and renamed over it: a failed write leaves no half file.
    QSaveFile file(path);
    // A short write counts as a failure. Leaving without commit makes QSaveFile discard its
    // temporary file, so the target stays untouched.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(record.bytes.data(), static_cast<qint64>(record.bytes.size())) !=
            static_cast<qint64>(record.bytes.size()) ||
        !file.commit()) {
        QMessageBox::warning(this, QStringLiteral("导出CSV"),
                             QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
        return false;
    }
    // The status line names the path only after commit has succeeded.
    status->setText(QStringLiteral("已导出：%1").arg(path));
    return true;
}

}  // namespace veltra
