// The trend window offscreen, found by objectName: a dozen stored draws shown cell by
// cell (hits, running omissions, the dice counts of the faces), the statistics rows
// and their formulas, a span switch that counts omissions from the span's own first
// draw, the switch that hides the omissions, 冷热, and the fairness verdict both ways.
#include "faces/qt/trend_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

#include "app/live_record.h"
#include "faces/qt/qt_window_system.h"
#include "faces/qt/trend_grid_model.h"
#include "record/record_store.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

constexpr int64_t k1005 = 1796954700;  // 2026-12-11 10:05:00 at UTC+8

// Oldest first: one draw eight days back (outside 近7天), one six days back, then ten
// of today.
const std::vector<StoredDraw> kDraws = {
    {"20261204082", "2026-12-04 22:00:00", "1,1,1"},  // 3  小单 三同号 跨度0
    {"20261205001", "2026-12-05 08:40:00", "1,2,3"},  // 6  小双 三连号 跨度2
    {"20261211001", "2026-12-11 08:40:00", "6,6,5"},  // 17 大单 二同号 跨度1
    {"20261211002", "2026-12-11 08:50:00", "2,4,6"},  // 12 大双 三不同 跨度4
    {"20261211003", "2026-12-11 09:00:00", "3,3,1"},  // 7  小单 二同号 跨度2
    {"20261211004", "2026-12-11 09:10:00", "4,5,6"},  // 15 大单 三连号 跨度2
    {"20261211005", "2026-12-11 09:20:00", "1,1,6"},  // 8  小双 二同号 跨度5
    {"20261211006", "2026-12-11 09:30:00", "2,2,2"},  // 6  小双 三同号 跨度0
    {"20261211007", "2026-12-11 09:40:00", "5,3,1"},  // 9  小单 三不同 跨度4
    {"20261211008", "2026-12-11 09:50:00", "6,6,6"},  // 18 大双 三同号 跨度0
    {"20261211009", "2026-12-11 10:00:00", "3,4,4"},  // 11 大单 二同号 跨度1
    {"20261211010", "2026-12-11 10:05:00", "2,5,3"},  // 10 小双 三不同 跨度3
};

// Model columns: period, numbers, then 和值3..18, 大 小 单 双, 三同号 二同号 三不同号
// 三连号, 跨度0..5, 号码1..6.
constexpr int Sum(int s) {
    return 2 + s - 3;
}
constexpr int kBig = 18, kOdd = 20, kTriple = 22, kPair = 23, kStraight = 25;
constexpr int Spread(int s) {
    return 26 + s;
}
constexpr int Face(int f) {
    return 31 + f;
}

class TrendWindowTest : public ::testing::Test {
  protected:
    void Open(const std::vector<StoredDraw>& draws) {
        {
            RecordStore store;
            std::string error;
            ASSERT_TRUE(store.Open(dir.Path(), &error)) << error;
            ASSERT_TRUE(store.AddDraws(draws, k1005));
        }
        clock.now = k1005;
        record = std::make_unique<LiveRecord>(clock, UtcOffset{8 * 3600});
        ASSERT_TRUE(record->Open(dir.Path(), DrawClass::kUnknown));
        // The record's thread opens the store; its reader follows once that is done.
        record->WaitIdle();
        record->TakeResults();
        windows.ShowTrendWindow(record->Trend());
        window = windows.TrendWindowWidget();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(windows.TrendWindowOpen());
        grid = Control<QTableView>(trend_control::kGrid);
        footer = Control<QTableView>(trend_control::kFooter);
        spans = Control<QComboBox>(trend_control::kSpanCombo);
        ASSERT_TRUE(grid && footer && spans);
    }
    template <typename T = QWidget>
    T* Control(const char* name) const {
        return test::FindControl<T>(window, name);
    }
    static std::string Cell(QTableView* table, int row, int column) {
        return table->model()->index(row, column).data().toString().toStdString();
    }
    // The statistics row named name, its cell in column.
    std::string Figure(const char* name, int column) const {
        for (int row = 0; row < footer->model()->rowCount(); ++row) {
            if (Cell(footer, row, 0) == name) return Cell(footer, row, column);
        }
        return "no row " + std::string(name);
    }
    bool Hit(int row, int column) const {
        return static_cast<TrendGridModel*>(grid->model())->Hit(row, column);
    }

    test::TempDir dir;
    test::ManualClock clock;
    std::unique_ptr<LiveRecord> record;
    QtWindowSystem windows;
    TrendWindow* window = nullptr;
    QTableView* grid = nullptr;
    QTableView* footer = nullptr;
    QComboBox* spans = nullptr;
};

TEST_F(TrendWindowTest, TheGridShowsEachDrawsItemsAndTheRunningOmissions) {
    Open(kDraws);
    EXPECT_EQ(window->windowTitle().toStdString(), "走势与遗漏");
    EXPECT_EQ(spans->currentText().toStdString(), "近30期");
    ASSERT_EQ(grid->model()->rowCount(), 12) << "oldest first, one row per stored draw";
    ASSERT_EQ(grid->model()->columnCount(), 38);
    EXPECT_EQ(Control<QLabel>(trend_control::kSummaryLabel)->text().toStdString(),
              "共12期，20261204082 至 20261211010");

    struct Expected {
        int row, column;
        const char* text;
        bool hit;
    };
    const Expected cells[] = {
        {0, 0, "20261204082", false},  {0, 1, "1 1 1", false},     {0, Sum(3), "3", true},
        {0, Sum(4), "1", false},  // counted from the first row
        {0, kTriple, "三同", true},    {0, Spread(0), "0", true},  {0, Face(1), "3", true},
        {0, Face(2), "1", false},  // three dice show 1
        {1, Sum(3), "1", false},       {1, Sum(4), "2", false},    {1, Sum(6), "6", true},
        {1, kStraight, "三连", true},  {1, kTriple, "1", false},   {1, Face(1), "1", true},
        {6, kTriple, "6", false},      {7, kTriple, "三同", true}, {7, Face(2), "3", true},
        {9, Sum(18), "18", true},      {9, kBig, "大", true},      {10, kOdd, "单", true},
        {11, 0, "20261211010", false}, {11, Sum(3), "11", false},  {11, Sum(18), "2", false},
        {11, kTriple, "2", false},     {11, Face(6), "2", false},  {11, Spread(3), "3", true},
        {11, kPair, "1", false},
    };
    for (const Expected& c : cells) {
        EXPECT_EQ(Cell(grid, c.row, c.column), c.text) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(Hit(c.row, c.column), c.hit) << "row " << c.row << " column " << c.column;
    }
    EXPECT_EQ(grid->model()->headerData(Sum(3), Qt::Horizontal).toString().toStdString(),
              "和值\n3");
    EXPECT_EQ(grid->model()->headerData(Sum(4), Qt::Horizontal).toString().toStdString(), "\n4");
    EXPECT_NE(grid->model()
                  ->headerData(kTriple, Qt::Horizontal, Qt::ToolTipRole)
                  .toString()
                  .toStdString()
                  .find("216种结果里占6种"),
              std::string::npos);

    // Colours only: the omissions go, the drawn items stay.
    auto* numbers = Control<QCheckBox>(trend_control::kOmissionCheck);
    ASSERT_TRUE(numbers && numbers->isChecked());
    numbers->setChecked(false);
    EXPECT_EQ(Cell(grid, 11, Sum(3)), "");
    EXPECT_EQ(Cell(grid, 11, Spread(3)), "3");
    numbers->setChecked(true);
    EXPECT_EQ(Cell(grid, 11, Sum(3)), "11");
}

TEST_F(TrendWindowTest, TheStatisticsRowsGiveEachFigureBesideFairDiceWithItsFormula) {
    Open(kDraws);
    ASSERT_EQ(footer->model()->rowCount(), 9);
    // 和值3: once, in the first draw; fair dice give it once in 216.
    EXPECT_EQ(Figure("出现次数", Sum(3)), "1");
    EXPECT_EQ(Figure("当前遗漏", Sum(3)), "11");
    EXPECT_EQ(Figure("最大遗漏", Sum(3)), "11");
    EXPECT_EQ(Figure("平均遗漏", Sum(3)), "5.5");  // (12 − 1) / (1 + 1)
    EXPECT_EQ(Figure("最大连出", Sum(3)), "1");
    EXPECT_EQ(Figure("理论次数", Sum(3)), "0.1");  // 12 / 216
    EXPECT_EQ(Figure("理论遗漏", Sum(3)), "215");
    EXPECT_EQ(Figure("当前遗漏机会%", Sum(3)), "95");  // (215/216)^11
    EXPECT_EQ(Figure("最大遗漏机会%", Sum(3)), "95");  // the same run, the longest
    // 三同号 at rows 0, 7 and 9: runs without it of 6, 1 and 2.
    EXPECT_EQ(Figure("出现次数", kTriple), "3");
    EXPECT_EQ(Figure("最大遗漏", kTriple), "6");
    EXPECT_EQ(Figure("当前遗漏", kTriple), "2");
    EXPECT_EQ(Figure("理论遗漏", kTriple), "35.0");
    // 号码6 at rows 2, 3, 5, 6 and 9.
    EXPECT_EQ(Figure("出现次数", Face(6)), "5");
    EXPECT_EQ(Figure("最大连出", Face(6)), "2");
    EXPECT_EQ(Figure("最大遗漏", Face(6)), "2");

    // Every row's name says how it is computed.
    for (int row = 0; row < footer->model()->rowCount(); ++row) {
        const std::string name = Cell(footer, row, 0);
        const std::string tip =
            footer->model()->index(row, 0).data(Qt::ToolTipRole).toString().toStdString();
        EXPECT_TRUE(tip.starts_with(name)) << name << ": " << tip;
    }
    EXPECT_NE(footer->model()
                  ->index(1, 0)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .toStdString()
                  .find("(期数 − 出现次数) ÷ (出现次数 + 1)"),
              std::string::npos);
    EXPECT_EQ(footer->columnSpan(0, 0), 2) << "the name over the period and numbers columns";
    EXPECT_EQ(footer->columnWidth(Sum(10)), grid->columnWidth(Sum(10))) << "columns line up";
}

TEST_F(TrendWindowTest, ASpanSwitchCountsFromItsOwnFirstDraw) {
    Open(kDraws);
    const auto pick = [&](const char* name) {
        spans->setCurrentIndex(spans->findText(QString::fromUtf8(name)));
        ASSERT_EQ(spans->currentText().toStdString(), name);
    };
    std::vector<std::string> names;
    for (int i = 0; i < spans->count(); ++i) names.push_back(spans->itemText(i).toStdString());
    EXPECT_EQ(names,
              (std::vector<std::string>{"近30期", "近50期", "近100期", "今日", "近7天", "全部"}));

    pick("今日");
    ASSERT_EQ(grid->model()->rowCount(), 10);
    EXPECT_EQ(Cell(grid, 0, 0), "20261211001");
    EXPECT_EQ(Cell(grid, 0, Sum(3)), "1") << "omissions start with the span";
    EXPECT_EQ(Cell(grid, 9, kTriple), "2");
    EXPECT_EQ(Figure("出现次数", Sum(3)), "0");
    EXPECT_EQ(Figure("当前遗漏", Sum(3)), "10");
    EXPECT_EQ(Figure("出现次数", kTriple), "2");
    EXPECT_EQ(Control<QLabel>(trend_control::kSummaryLabel)->text().toStdString(),
              "共10期，20261211001 至 20261211010");

    pick("近7天");  // from 5 December: the draw of the 4th is eight days back
    ASSERT_EQ(grid->model()->rowCount(), 11);
    EXPECT_EQ(Cell(grid, 0, 0), "20261205001");

    pick("全部");
    EXPECT_EQ(grid->model()->rowCount(), 12);

    // A new view (a live draw) keeps the span the player chose.
    windows.UpdateTrendWindow(record->Trend());
    EXPECT_EQ(spans->currentText().toStdString(), "全部");
}

TEST_F(TrendWindowTest, HotColdAndTheFairnessCheckReadAtAGlance) {
    Open(kDraws);
    auto* hotCold = Control<QTableView>(trend_control::kHotColdTable);
    ASSERT_NE(hotCold, nullptr);
    ASSERT_EQ(hotCold->model()->rowCount(), 22) << "the sums and the faces";
    // 和值3 once in 12 draws: fair dice give that or more 5.4% of the time.
    EXPECT_EQ(Cell(hotCold, 0, 0), "和值3");
    EXPECT_EQ(Cell(hotCold, 0, 1), "1");
    EXPECT_EQ(Cell(hotCold, 0, 3), "热");
    EXPECT_EQ(Cell(hotCold, 0, 4), "比平均多；公平骰子开出这么多次的机会 5.4%");
    EXPECT_NE(Control<QLabel>(trend_control::kHotColdNote)
                  ->text()
                  .toStdString()
                  .find("下一期每个号码的机会照旧"),
              std::string::npos);

    auto* tests = Control<QTableView>(trend_control::kFairnessTable);
    ASSERT_NE(tests, nullptr);
    ASSERT_EQ(tests->model()->rowCount(), 4);
    EXPECT_EQ(Cell(tests, 2, 4), "期数不足") << "the forms need 180 draws";
    const std::string verdict = Control<QLabel>(trend_control::kVerdictLabel)->text().toStdString();
    EXPECT_TRUE(verdict.starts_with("公平性检验：与公平骰子相符（")) << verdict;
    EXPECT_TRUE(verdict.ends_with("项检验，Holm法，1%水平）")) << verdict;
    EXPECT_NE(Control<QLabel>(trend_control::kNoticeLabel)->text().toStdString().find("不预示"),
              std::string::npos);
}

TEST_F(TrendWindowTest, DiceThatShowOnlySixesDeviate) {
    std::vector<StoredDraw> sixes;
    for (int i = 1; i <= 60; ++i) {
        char period[16];
        std::snprintf(period, sizeof period, "20261211%03d", i);
        sixes.push_back({period, "2026-12-11 10:00:00", "6,6,6"});
    }
    Open(sixes);
    auto* tests = Control<QTableView>(trend_control::kFairnessTable);
    EXPECT_EQ(Cell(tests, 0, 4), "偏离") << "the faces";
    EXPECT_EQ(Cell(tests, 3, 4), "期数不足") << "no 小 for the runs";
    const std::string verdict = Control<QLabel>(trend_control::kVerdictLabel)->text().toStdString();
    EXPECT_TRUE(verdict.starts_with("公平性检验：偏离公平骰子（")) << verdict;
}

}  // namespace
}  // namespace veltra
