// The plan template expressions. The six patterns are compiled on first use and kept
// for the rest of the run; texts are UTF-8 and the patterns see whole characters.
#include "plan/plan_template.h"

#include <cmath>
#include <limits>

#include "base/regex.h"
#include "base/text_integer.h"
#include "base/text_split.h"

namespace veltra {
namespace {

const Regex& NamePattern() {
    static const Regex pattern("<(.+)>");
    return pattern;
}
const Regex& CommentPattern() {
    static const Regex pattern("#(.*)");
    return pattern;
}
const Regex& SectionPattern() {
    // Group 2 is the text after the header line up to the next "[" or "#", so a "#" ends a body; a
    // header without a following line feed is not a section.
    static const Regex pattern("\\[(.+)\\].*\\n([^\\[#]*)");
    return pattern;
}
const Regex& ProductPattern() {
    // The pattern takes digits one at a time: in "12*3" only "2*3" matches, so the word becomes
    // "16".
    static const Regex pattern("(\\d\\*)+\\d?");
    return pattern;
}
const Regex& RepeatPattern() {
    // Only a single digit matches, so "(12)" is not a repeat.
    static const Regex pattern("[\\(（](\\d)[\\)）]");
    return pattern;
}
const Regex& RangePattern() {
    static const Regex pattern("(\\d+)~(\\d+)");
    return pattern;
}

constexpr std::string_view kFormatMessage = "表达式格式错误！错误内容：";

}  // namespace

int PlanTemplate::ParseTemplate(std::string_view templateText,
                                std::vector<TemplateEntry>& entries) {
    const std::vector<std::string> parts = SplitText(templateText, "|+|");
    entries.assign(parts.size(), TemplateEntry{});
    for (size_t i = 0; i < parts.size(); ++i) {
        // The results are not examined: an entry without a name keeps going.
        ReadName(parts[i], entries[i].name);
        // assign has just reset every entry, so comments start empty and the appends never mix
        // entries.
        ReadComments(parts[i], entries[i].comments);
        ReadSections(parts[i], entries[i]);
    }
    return static_cast<int>(parts.size());
}

bool PlanTemplate::ReadName(std::string_view entryText, std::string& name) {
    const auto match = NamePattern().FirstMatch(entryText);
    if (!match) {
        std::string message(kFormatMessage);
        message.append(entryText);
        if (reportFormatError) reportFormatError(message);
        return false;
    }
    name = match->Group(1);
    return true;
}

bool PlanTemplate::ReadComments(std::string_view entryText, std::string& comments) {
    const std::vector<RegexMatch> matches = CommentPattern().AllMatches(entryText);
    if (matches.empty()) return false;
    for (const RegexMatch& match : matches) {
        comments += match.Group(1);
        comments += "\r\n";
    }
    return true;
}

bool PlanTemplate::ReadSections(std::string_view entryText, TemplateEntry& entry) {
    const std::vector<RegexMatch> matches = SectionPattern().AllMatches(entryText);
    // sectionCount always equals the size of sections.
    entry.sectionCount = static_cast<int>(matches.size());
    entry.sections.assign(matches.size(), TemplateSection{});
    for (size_t i = 0; i < matches.size(); ++i) {
        TemplateSection& section = entry.sections[i];
        section.name = matches[i].Group(1);
        ExpandBody(matches[i].Group(2), section.expanded, section.written);
    }
    return true;
}

void PlanTemplate::ExpandBody(std::string_view body, std::string& expanded, std::string& written) {
    expandedJoiner.SetLayout(5);
    writtenJoiner.SetLayout(5);
    // A line break ends a word, whether CR LF or a line feed alone.
    const std::string spaced = ReplaceAll(ReplaceAll(body, "\r\n", " "), "\n", " ");
    for (const std::string& word : SplitText(spaced, " ")) {
        std::string value = word;
        std::string exp = word;
        // A word with a product is never checked for a range: "2*3~5" expands to "6~5" while its
        // written form stays as it is.
        if (!ExpandProduct(value, exp)) ExpandRange(value, exp);
        // A repeat adds its own words, so the plain add is skipped. "3~7(2)" adds "3(1)" and
        // "3(2)" as expanded words, and "3" twice as written ones.
        if (!ExpandRepeat(value, exp)) {
            expandedJoiner.AddWord(exp);
            writtenJoiner.AddWord(value);
        }
    }
    expanded = expandedJoiner.JoinedText();
    written = writtenJoiner.JoinedText();
}

bool PlanTemplate::ExpandProduct(const std::string& value, std::string& exp) {
    const auto match = ProductPattern().FirstMatch(value);
    if (!match) {
        exp = value;
        return false;
    }
    // Every occurrence of the matched text is replaced, so "2*3+2*3" becomes "6+6".
    exp = ReplaceAll(value, match->Group(0), std::to_string(Product(match->Group(0))));
    return true;
}

int64_t PlanTemplate::Product(std::string_view text) {
    double result = 1;
    for (const std::string& piece : SplitText(text, "*")) {
        // Factors past 2^53 lose exactness as doubles, and a large enough running product reaches
        // infinity.
        result = std::trunc(result * static_cast<double>(IntegerOfText(piece)));
    }
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN arises when an infinite running product meets a zero factor.
    if (std::isnan(result)) return 0;
    if (result >= kLimit) return std::numeric_limits<int64_t>::max();
    if (result < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(result);
}

bool PlanTemplate::ExpandRepeat(std::string& value, std::string& exp) {
    const auto match = RepeatPattern().FirstMatch(value);
    if (!match) return false;
    const std::string& mark = match->Group(0);
    value = ReplaceAll(value, mark, "");
    exp = ReplaceAll(exp, mark, "");
    // The count is one digit, 0 to 9; a "(0)" mark drops the word and adds nothing.
    const int64_t count = IntegerOfText(match->Group(1));
    for (int64_t i = 1; i <= count; ++i) {
        expandedJoiner.AddWord(exp + "(" + std::to_string(i) + ")");
        writtenJoiner.AddWord(value);
    }
    return true;
}

bool PlanTemplate::ExpandRange(std::string& value, std::string& exp) {
    const auto match = RangePattern().FirstMatch(value);
    if (!match) {
        exp = value;
        return false;
    }
    exp = ReplaceAll(value, match->Group(0), match->Group(1));
    // This path is taken only when there is no product, where exp equals value, so both words now
    // carry the lower bound; the upper bound is never read.
    value = exp;
    return true;
}

}  // namespace veltra
