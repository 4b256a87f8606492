// The record window: the honest record per plan and period setting, the trend of the
// newest draws, the live forecasts of real draws filtered by date, under them and
// apart those of draws that are not real, the CSV export and the 新开奖通知 switch. Every text
// comes from the core (RecordView); every control has an objectName (record_control).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "window/record_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

namespace veltra {

class RecordTableModel;
class TrendChart;

class RecordWindow : public QWidget {
    Q_OBJECT
  public:
    explicit RecordWindow(QWidget* parent = nullptr);

    void SetView(const RecordView& view);

    // The user switched 新开奖通知.
    std::function<void(bool)> onNotifyChanged;
    // The CSV to save.
    std::function<RecordExport()> onExport;
    // Asks where to save (the desktop's save dialog by default); empty: cancelled.
    std::function<QString(const QString& suggested)> chooseSavePath;

    // Saves the export at path; false (the user told) when it cannot be written.
    bool SaveExport(const QString& path);

  private:
    void Export();
    void FilterByDate();

    QLabel* status;
    QTableView* tallyTable;
    RecordTableModel* tally;
    TrendChart* chart;
    QComboBox* dateFilter;
    QTableView* forecastTable;
    RecordTableModel* forecasts;
    QLabel* apartHeading;
    QTableView* apartTable;
    RecordTableModel* apart;
    QCheckBox* notify;
};

}  // namespace veltra
