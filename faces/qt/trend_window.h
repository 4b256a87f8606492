// The trend window (走势与遗漏): for the span the player picks, the trend grid with
// every item's omission and the statistics rows under it, 冷热, and the fairness
// check. Every text and figure comes from the core (TrendView); every control has an
// objectName (trend_control).
#pragma once

#include <QWidget>

#include "window/trend_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace veltra {

class TrendGridModel;

class TrendWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TrendWindow(QWidget* parent = nullptr);
    ~TrendWindow() override;

    // Shows view; the span and the omission switch the player chose stay as they are.
    void SetView(TrendView view);
    // The index of the span shown.
    int SpanShown() const;

  private:
    void ShowSpan();
    void FitColumns();

    TrendView view;
    bool viewSet = false;
    QComboBox* spanCombo;
    QCheckBox* omissions;
    QLabel* summary;
    QTabWidget* tabs;
    QTableView* grid;
    TrendGridModel* gridModel;
    QTableView* footer;
    TrendGridModel* footerModel;
    QTableView* hotColdTable;
    QStandardItemModel* hotColdModel;
    QLabel* hotColdNote;
    QLabel* verdict;
    QTableView* fairnessTable;
    QStandardItemModel* fairnessModel;
    QLabel* fairnessNote;
    QLabel* notice;
    QLabel* status;
};

}  // namespace veltra
