// The trend window's contents: every figure from the statistics layer, every text here.
#include "app/trend_display.h"

#include <cstdio>

#include "record/record_time.h"
#include "stats/draw_span.h"
#include "stats/hot_cold.h"
#include "stats/span_statistics.h"
#include "stats/stats_text.h"
#include "stats/trend_grid.h"

namespace veltra {
namespace {

// The grid's item columns, in the order trend pages show them; each is one item.
struct ColumnItem {
    TrendGroup group;
    int item;
};

// Builds the grid's 36 item columns in a fixed order: 16 sums (3 to 18), big then small, odd then
// even, the four forms, spreads 0 to 5 and faces 1 to 6. Every span's omission rows and footer
// cells follow this same order, so a change here moves all of them together.
std::vector<ColumnItem> GridItems() {
    std::vector<ColumnItem> items;
    for (int sum = 3; sum <= 18; ++sum) items.push_back({TrendGroup::kSum, SumItem(sum)});
    items.push_back({TrendGroup::kBigSmall, kBigItem});
    items.push_back({TrendGroup::kBigSmall, kSmallItem});
    items.push_back({TrendGroup::kOddEven, kOddItem});
    items.push_back({TrendGroup::kOddEven, kEvenItem});
    for (const int item : {kTripleItem, kPairItem, kDistinctItem, kStraightItem}) {
        items.push_back({TrendGroup::kForm, item});
    }
    for (int spread = 0; spread <= 5; ++spread) {
        items.push_back({TrendGroup::kSpread, SpreadItem(spread)});
    }
    for (int face = 1; face <= 6; ++face) items.push_back({TrendGroup::kFace, FaceItem(face)});
    return items;
}

// The final return is reached only by a group value outside the six enumerators.
const char* GroupName(TrendGroup group) {
    switch (group) {
        case TrendGroup::kSum:
            return "和值";
        case TrendGroup::kBigSmall:
            return "大小";
        case TrendGroup::kOddEven:
            return "单双";
        case TrendGroup::kForm:
            return "形态";
        case TrendGroup::kSpread:
            return "跨度";
        case TrendGroup::kFace:
            return "号码";
    }
    return "";
}

// What the item is, in a player's words.
std::string Meaning(const ColumnItem& c) {
    // Each group's sentence keeps whatever follows the group word at the front of the item's name.
    // The substr cuts as many bytes as that word has in UTF-8, not as many characters.
    const std::string name(DiceItemName(c.item));
    switch (c.group) {
        case TrendGroup::kSum:
            return "三颗骰子点数之和为" + name.substr(std::string("和值").size());
        case TrendGroup::kBigSmall:
            return c.item == kBigItem ? "和值11至18" : "和值3至10";
        case TrendGroup::kOddEven:
            return c.item == kOddItem ? "和值为单数" : "和值为双数";
        case TrendGroup::kForm:
            if (c.item == kTripleItem) return "三颗点数相同";
            if (c.item == kPairItem) return "恰有两颗点数相同";
            if (c.item == kDistinctItem) return "三颗点数各不相同";
            return "三颗点数各不相同且相连（如2,3,4），也算三不同号";
        case TrendGroup::kSpread:
            return "最大点数减最小点数为" + name.substr(std::string("跨度").size());
        case TrendGroup::kFace:
            return "至少一颗骰子是" + name.substr(std::string("号码").size()) +
                   "；开出时格里是这一期有几颗";
    }
    return name;
}

// The label drops whichever of the three group words the name starts with, so a sum column shows
// only its number. Face columns get an empty hitText because their hit cell shows how many dice
// showed the face; face is 1 for FaceItem(1).
TrendColumn MakeColumn(const ColumnItem& c) {
    TrendColumn column;
    column.group = c.group;
    column.groupName = GroupName(c.group);
    std::string name(DiceItemName(c.item));
    for (const char* prefix : {"和值", "跨度", "号码"}) {
        if (name.starts_with(prefix)) name = name.substr(std::string(prefix).size());
    }
    // The forms by their short names, as narrow as the other columns: 三同 二同 三不同 三连.
    if (c.group == TrendGroup::kForm && name.ends_with("号")) {
        name = name.substr(0, name.size() - std::string("号").size());
    }
    column.name = name;
    column.hitText = c.group == TrendGroup::kFace ? std::string() : name;
    if (c.group == TrendGroup::kFace) column.face = c.item - FaceItem(1) + 1;
    // 216 is the 6×6×6 outcomes of three fair dice, so the outcome count and its chance describe
    // the same share.
    column.toolTip = std::string(DiceItemName(c.item)) + "：" + Meaning(c) +
                     "\n公平骰子：216种结果里占" + std::to_string(DiceItemOutcomes(c.item)) +
                     "种（" + ChanceText(DiceItemChance(c.item)) +
                     "）\n没开出的格：到这一期为止连续没开出的期数（遗漏）";
    return column;
}

// A chance as a percentage without its sign, as short as a grid cell needs: whole
// percents from 10 up, one decimal from 1, two significant digits below.
std::string PercentCell(double chance) {
    // The cut-offs sit at rounding boundaries, so a value never gains a digit after rounding. A
    // chance of 0.0997 gives 9.97 and "10" rather than "10.0", 0.05 gives "5.0", 0.00123 gives
    // 0.123 and "0.12", and anything below 0.0001 percent shows as "<0.0001".
    const double percent = chance * 100;
    if (percent >= 9.95) return FixedText(percent, 0);
    if (percent >= 0.995) return FixedText(percent, 1);
    if (percent < 0.0001) return "<0.0001";
    return SignificantText(percent, 2);
}

// A mean: one decimal below 100, whole above.
std::string MeanCell(double value) {
    // 99.95 is where one decimal would round up to "100.0", so whole numbers start there.
    return FixedText(value, value >= 99.95 ? 0 : 1);
}

// One statistics row under the grid: its label, the longer text kept beside it, and how to turn
// one item's statistics into a cell.
struct FooterFigure {
    const char* name;
    const char* formula;
    std::string (*cell)(const ItemStats&);
};

// The order of these nine entries is the order of the footer rows in every span.
const FooterFigure kFooterFigures[] = {
    {"出现次数", "出现次数：这段期里开出该项的期数",
     [](const ItemStats& s) { return std::to_string(s.count); }},
    {"平均遗漏", "平均遗漏 = (期数 − 出现次数) ÷ (出现次数 + 1)：没开出的各段的平均长度",
     [](const ItemStats& s) { return MeanCell(s.mean); }},
    {"最大遗漏", "最大遗漏：最长一段连续没开出的期数（第一次之前和最后一次之后的一段也算）",
     [](const ItemStats& s) { return std::to_string(s.max); }},
    {"最大遗漏机会%",
     "最大遗漏机会%"
     "：公平骰子在同样多的期里出现至少这么长一段遗漏的机会，百分数（逐期递推的精确值）",
     [](const ItemStats& s) { return PercentCell(s.chanceMax); }},
    {"最大连出", "最大连出：最长一段连续开出的期数",
     [](const ItemStats& s) { return std::to_string(s.maxRun); }},
    {"理论次数", "理论次数 = 期数 × 概率：公平骰子平均开出的次数",
     [](const ItemStats& s) { return MeanCell(s.expectedCount); }},
    {"理论遗漏", "理论遗漏 = (1 − 概率) ÷ 概率：公平骰子的平均遗漏",
     [](const ItemStats& s) { return MeanCell(s.expectedGap); }},
    {"当前遗漏", "当前遗漏：最近一次开出之后的期数（没开出过则为期数）",
     [](const ItemStats& s) { return std::to_string(s.current); }},
    {"当前遗漏机会%",
     "当前遗漏机会% = (1 − 概率)^当前遗漏 × 100：公平骰子连续这么多期不开出它的机会；"
     "遗漏再久，下一期开出它的机会也不变",
     [](const ItemStats& s) { return PercentCell(s.chanceCurrent); }},
};

// Tones run parallel to rows, one per row: 1 for hot, 2 for cold, 0 for anything else. The words
// quote the tail chance on the side the count leans to.
TrendTable HotColdTable(std::span<const DiceDraw> draws) {
    TrendTable table;
    table.columns = {"项目", "出现次数", "公平骰子平均", "冷热", "怎么读"};
    for (const HotColdEntry& e : HotColdOf(draws)) {
        std::string words;
        int tone = 0;
        if (e.mark == HotColdMark::kHot) {
            words = "比平均多；公平骰子开出这么多次的机会 " + ChanceText(e.chanceAtLeast);
            tone = 1;
        } else if (e.mark == HotColdMark::kCold) {
            words = "比平均少；公平骰子开出这么少次的机会 " + ChanceText(e.chanceAtMost);
            tone = 2;
        } else {
            words = "在公平骰子常见的范围内";
        }
        table.rows.push_back({std::string(DiceItemName(e.item)), std::to_string(e.count),
                              FixedText(e.expected, 1), std::string(HotColdWord(e.mark)), words});
        table.tones.push_back(tone);
    }
    return table;
}

// Every row has five cells. A test that does not apply leaves the middle three empty. The runs
// test puts its run count and z into the statistic cell and leaves degrees of freedom empty. The
// tone is 1 only when the test applies and deviates.
TrendTable FairnessTable(const FairnessCheck& check) {
    TrendTable table;
    table.columns = {"检验", "统计量", "自由度", "p值", "结果"};
    for (const FairnessTest& test : check.tests) {
        std::vector<std::string> row = {std::string(FairnessTestName(test.kind))};
        if (!test.applies) {
            row.insert(row.end(), {"", "", "", "期数不足"});
        } else if (test.kind == FairnessTestKind::kRuns) {
            row.insert(row.end(),
                       {"游程" + std::to_string(test.runs) + "，z=" + FixedText(test.z, 2), "",
                        SignificantText(test.p, 3), test.deviates ? "偏离" : "相符"});
        } else {
            row.insert(row.end(), {"χ²=" + FixedText(test.chi2, 2), std::to_string(test.df),
                                   SignificantText(test.p, 3), test.deviates ? "偏离" : "相符"});
        }
        table.rows.push_back(std::move(row));
        table.tones.push_back(test.applies && test.deviates ? 1 : 0);
    }
    return table;
}

// The omission table of the sums and forms and the verdict, for a terminal.
std::string TerminalText(const TrendSpanView& span, const SpanStatistics& stats) {
    // The terminal table covers only the 16 sums and the four forms, not every grid column.
    std::vector<int> items;
    for (int sum = 3; sum <= 18; ++sum) items.push_back(SumItem(sum));
    for (const int item : {kTripleItem, kPairItem, kDistinctItem, kStraightItem}) {
        items.push_back(item);
    }
    return "走势与遗漏（" + span.name + "，" + span.summary + "）\n" +
           ItemTableText(stats.items, items) + span.verdict + "\n" + std::string(kStatsNotice) +
           "\n";
}

// The omissions form one flat row-major array: the cell for row r and column i sits at r ×
// items.size() + i. The iterator walks it in exactly that order. Footer cells index stats.items by
// item number, so they line up with the same columns as the grid.
TrendSpanView MakeSpan(std::string name, std::span<const DiceDraw> draws,
                       const std::vector<ColumnItem>& items) {
    TrendSpanView span;
    span.name = std::move(name);
    const SpanStatistics stats = ComputeSpanStatistics(draws);
    // An empty span shows 没有开奖 instead of a first and last period.
    span.summary = stats.draws == 0 ? std::string("没有开奖")
                                    : "共" + std::to_string(stats.draws) + "期，" + stats.first +
                                          " 至 " + stats.last;
    const TrendGrid grid(draws);
    span.draws.resize(static_cast<size_t>(grid.Rows()));
    span.omissions.resize(static_cast<size_t>(grid.Rows()) * items.size());
    auto omission = span.omissions.begin();
    for (int row = 0; row < grid.Rows(); ++row) {
        TrendDrawRow& r = span.draws[static_cast<size_t>(row)];
        r.period = grid.Draw(row).period;
        // Faces and face counts are narrowed to uint8_t; a face fits, and so does a per-draw
        // count, which can be at most 3.
        for (size_t i = 0; i < 3; ++i) r.faces[i] = static_cast<uint8_t>(grid.Draw(row).faces[i]);
        for (int face = 1; face <= 6; ++face) {
            r.faceCounts[static_cast<size_t>(face - 1)] =
                static_cast<uint8_t>(grid.FaceCount(row, face));
        }
        for (const ColumnItem& c : items) *omission++ = grid.Omission(row, c.item);
    }
    for (const FooterFigure& figure : kFooterFigures) {
        TrendFooterRow row{figure.name, figure.formula, {}};
        for (const ColumnItem& c : items) {
            row.cells.push_back(figure.cell(stats.items[static_cast<size_t>(c.item)]));
        }
        span.footer.push_back(std::move(row));
    }
    span.hotCold = HotColdTable(draws);
    span.fairness = FairnessTable(stats.fairness);
    span.verdict = "公平性检验：" + FairnessVerdictText(stats.fairness);
    span.deviates = stats.fairness.verdict == FairnessVerdict::kDeviates;
    // This must come last, because TerminalText reads span.summary and span.verdict, which are set
    // above.
    span.text = TerminalText(span, stats);
    return span;
}

// "%04d%02d%02d" writes eight digits for four-digit years; the 16-byte buffer leaves room for the
// terminator and snprintf truncates anything longer.
std::string DayText(int64_t unixSeconds, UtcOffset zone) {
    const CivilTime t = LocalOfUnix(unixSeconds, zone);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    return text;
}

}  // namespace

// kWeekDays − 1 = 6 days back from today, so today plus those six gives seven days. Both ends are
// formatted in the same zone, as the periods' day prefixes are.
TrendDays TrendDaysAt(int64_t unixSeconds, UtcOffset zone) {
    constexpr int kWeekDays = 7;
    return {DayText(unixSeconds, zone),
            DayText(StartOfLocalDay(unixSeconds, zone, kWeekDays - 1), zone)};
}

// The columns are built once from the same item list that each span receives, so every span's
// cells match view.columns. The six spans are pushed in a fixed order, and the day spans select
// draws by comparing day strings between weekStart (or today) and today.
TrendView BuildTrendView(std::span<const DiceDraw> history, const TrendDays& days) {
    const std::vector<ColumnItem> items = GridItems();
    TrendView view;
    for (const ColumnItem& c : items) view.columns.push_back(MakeColumn(c));
    view.spans.reserve(kTrendSpanCount);
    view.spans.push_back(MakeSpan("近30期", NewestDraws(history, 30), items));
    view.spans.push_back(MakeSpan("近50期", NewestDraws(history, 50), items));
    view.spans.push_back(MakeSpan("近100期", NewestDraws(history, 100), items));
    view.spans.push_back(MakeSpan("今日", DrawsOfDays(history, days.today, days.today), items));
    view.spans.push_back(
        MakeSpan("近7天", DrawsOfDays(history, days.weekStart, days.today), items));
    view.spans.push_back(MakeSpan("全部", history, items));
    view.shownSpan = kTrendNewest30;
    view.hotColdNote = std::string(HotColdMeaning(HotColdMark::kHot)) + "；" +
                       std::string(HotColdMeaning(HotColdMark::kCold)) +
                       "。冷热只描述这些期，下一期每个号码的机会照旧。";
    view.fairnessNote =
        "p值：公平骰子偏离至少这么多的机会。检验做得越多，偶然出现一个小p值越常见，"
        "所以结论按Holm法把适用的几项检验合在一起，在1%水平下判断；期数不足的检验不计。";
    view.notice = std::string(kStatsNotice);
    return view;
}

// Walking the newest-first list backwards yields oldest first. Skipped draws leave no gap, and a
// day is the period's first eight characters (the whole period when it is shorter).
std::vector<DiceDraw> DiceDrawsOf(const std::vector<StoredDraw>& newestFirst) {
    std::vector<DiceDraw> draws;
    draws.reserve(newestFirst.size());
    for (auto d = newestFirst.rbegin(); d != newestFirst.rend(); ++d) {
        const std::optional<DiceFaces> faces = FacesOfNumbers(d->numbers);
        if (!faces) continue;
        draws.push_back({d->period, d->period.substr(0, 8), *faces});
    }
    return draws;
}

// A point keeps the sum item found in the draw's item set; when none is found, point.sum keeps
// TrendPoint's default. Big and odd are read from the same set.
std::vector<TrendPoint> SumTrendOf(std::span<const DiceDraw> draws) {
    std::vector<TrendPoint> points;
    points.reserve(draws.size());
    for (const DiceDraw& d : draws) {
        const DiceItemSet items = ItemsOfFaces(d.faces);
        TrendPoint point;
        point.period = d.period;
        for (int sum = 3; sum <= 18; ++sum) {
            if (HasItem(items, SumItem(sum))) point.sum = sum;
        }
        point.big = HasItem(items, kBigItem);
        point.odd = HasItem(items, kOddItem);
        points.push_back(std::move(point));
    }
    return points;
}

}  // namespace veltra
