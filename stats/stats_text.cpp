// Plain-text tables of the statistics. Numbers are formatted with std::to_chars, so a
// locale the desktop sets never turns a point into a comma.
#include "stats/stats_text.h"

#include <charconv>
#include <string_view>

namespace veltra {
namespace {

// Widths in terminal columns: the name column and each number column are 10 wide, and the header
// is padded the same way so it lines up with the rows.
constexpr int kNameColumns = 10;
constexpr int kNumberColumns = 10;

// Terminal columns of the texts these tables pad, which hold only ASCII (one column)
// and Chinese (three UTF-8 bytes, two columns); a two-byte sign counts as one.
int Columns(std::string_view text) {
    int columns = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the UTF-8 sequence length. "理论次数" is 12 bytes, four three-byte
        // sequences, so it counts as 8 columns. A two-byte "χ" counts as 1 column.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        columns += length >= 3 ? 2 : 1;
        i += length;
    }
    return columns;
}

std::string PadLeft(std::string_view text, int columns) {
    // Text wider than the column gets no padding and is not cut, so that row grows wider rather
    // than lose characters.
    const int pad = columns - Columns(text);
    return std::string(pad > 0 ? static_cast<size_t>(pad) : 0, ' ') + std::string(text);
}

std::string PadRight(std::string_view text, int columns) {
    const int pad = columns - Columns(text);
    return std::string(text) + std::string(pad > 0 ? static_cast<size_t>(pad) : 0, ' ');
}

std::string Fixed(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

std::string Significant(double value, int digits) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, result.ptr);
}

// A chance as a percentage, with more decimals the smaller it is.
std::string Percent(double chance) {
    // Some examples: 0.5 gives "50.0%", 0 gives "0.0%", 0.00002 gives "0.002%" with three
    // decimals, and 1e-7 (1e-5 percent) goes to two significant digits in general form.
    const double percent = chance * 100;
    if (percent >= 1 || percent == 0) return Fixed(percent, 1) + "%";
    if (percent >= 0.001) return Fixed(percent, 3) + "%";
    return Significant(percent, 2) + "%";
}

}  // namespace

std::string ItemTableText(const ItemStatsTable& table, std::span<const int> items) {
    // The headers must stay in the same order as cells below. The two 机会 columns are the chance of
    // the current omission and the chance of the longest omission.
    constexpr std::string_view kHeaders[] = {"概率",     "次数",     "理论次数", "当前遗漏",
                                             "机会",     "最大遗漏", "机会",     "平均遗漏",
                                             "理论遗漏", "最大连出"};
    std::string text = PadRight("项目", kNameColumns);
    for (const std::string_view header : kHeaders) text += PadLeft(header, kNumberColumns);
    text += '\n';
    // items picks the rows and their order. Each entry indexes table directly, so it must lie in
    // 0..kDiceItemCount − 1, and nothing here checks it.
    for (const int item : items) {
        const ItemStats& s = table[static_cast<size_t>(item)];
        const std::string cells[] = {
            std::to_string(DiceItemOutcomes(item)) + "/216",
            std::to_string(s.count),
            Fixed(s.expectedCount, 2),
            std::to_string(s.current),
            Percent(s.chanceCurrent),
            std::to_string(s.max),
            Percent(s.chanceMax),
            Fixed(s.mean, 2),
            Fixed(s.expectedGap, 2),
            std::to_string(s.maxRun),
        };
        text += PadRight(DiceItemName(item), kNameColumns);
        for (const std::string& cell : cells) text += PadLeft(cell, kNumberColumns);
        text += '\n';
    }
    return text;
}

std::string ItemTableLegend() {
    return "概率：公平骰子216种结果里有该项的份数\n"
           "次数：有该项的期数；理论次数：公平骰子的平均次数 期数×概率\n"
           "当前遗漏：最近一次有该项之后的期数；机会：公平骰子连续这么多期没有它的机会 "
           "(1−概率)^当前遗漏\n"
           "最大遗漏：最长一段没有该项的期数；机会：公平骰子在同样多的期里出现至少这么长一段"
           "的机会\n"
           "平均遗漏：(期数−次数)/(次数+1)；理论遗漏：公平骰子的平均遗漏 (1−概率)/概率\n"
           "最大连出：最长一段连续有该项的期数\n";
}

std::string FairnessVerdictText(const FairnessCheck& check) {
    // With no test applying there is no count to report, so a note replaces the count of tests.
    if (check.applied == 0)
        return std::string(FairnessVerdictWord(check.verdict)) + "（没有适用的检验）";
    return std::string(FairnessVerdictWord(check.verdict)) + "（" + std::to_string(check.applied) +
           "项检验，Holm法，1%水平）";
}

std::string FairnessText(const FairnessCheck& check) {
    std::string text = "公平性检验：\n";
    for (const FairnessTest& test : check.tests) {
        text += "  " + std::string(FairnessTestName(test.kind)) + "：";
        if (!test.applies) {
            text += "期数不足\n";
            continue;
        }
        if (test.kind == FairnessTestKind::kRuns) {
            text += "游程" + std::to_string(test.runs) + "，z=" + Fixed(test.z, 2);
        } else {
            text += "χ²=" + Fixed(test.chi2, 2) + "，" + std::to_string(test.df) + "自由度";
        }
        // p is shown to three significant digits; 偏离 follows only the tests Holm's method
        // rejected, not every small p.
        text += "，p=" + Significant(test.p, 3) + (test.deviates ? "（偏离）" : "") + "\n";
    }
    text += "结论：" + FairnessVerdictText(check) + "\n";
    return text;
}

std::string SpanStatisticsText(const SpanStatistics& stats) {
    std::string text = "共" + std::to_string(stats.draws) + "期";
    // The period range appears only when there is a draw, because first and last are empty
    // otherwise.
    if (stats.draws > 0) text += "，" + stats.first + " 至 " + stats.last;
    text += "\n";
    // Every index in table order, so the full text lists each item once. The int array converts to
    // the span that ItemTableText takes.
    int items[kDiceItemCount];
    for (int item = 0; item < kDiceItemCount; ++item) items[item] = item;
    text += ItemTableText(stats.items, items);
    text += '\n';
    text += ItemTableLegend();
    text += '\n';
    text += FairnessText(stats.fairness);
    text += '\n';
    text += kStatsNotice;
    text += '\n';
    return text;
}

}  // namespace veltra
