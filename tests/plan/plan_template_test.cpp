/*
 * Tests PlanTemplate, which splits a template text at each "|+|" into entries and reads three
 * things from each entry: a name between angle brackets, comment lines opening with '#', and
 * sections headed by a bracketed name. Each section's body lines are expanded into two texts, the
 * words as written and the words expanded. Both texts are built through two joiners that lay out
 * five words per line with CR LF between lines. ExpandBody resets the joiners, and ExpandRepeat
 * adds to them directly, so ExpandRepeat relies on an earlier ExpandBody call. A failed name read
 * reports a format message to the callback given at construction, which the fixture collects.
 */
#include "plan/plan_template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace veltra {
namespace {

// Prefix of the format message; the whole text of the entry that has no name follows it, as the
// two nameless-entry tests compare.
const std::string kFormatMessage = "表达式格式错误！错误内容：";

// Keeps every format message in formatErrors so tests can count them and compare their text.
class PlanTemplateTest : public ::testing::Test {
  protected:
    // Reads a one-section template with the given body and returns that section.
    TemplateSection SectionOf(const std::string& body) {
        std::vector<TemplateEntry> entries;
        // The name line is there so no format message is raised; only the body changes between
        // callers.
        EXPECT_EQ(planTemplate.ParseTemplate("<p>\n[3]\n" + body + "\n", entries), 1);
        EXPECT_EQ(entries.size(), 1u);
        // EXPECT does not stop the test, so these early returns keep a failed parse from indexing
        // an empty vector.
        if (entries.empty()) return {};
        EXPECT_EQ(entries[0].sectionCount, 1);
        EXPECT_EQ(entries[0].sections.size(), 1u);
        if (entries[0].sections.empty()) return {};
        EXPECT_EQ(entries[0].sections[0].name, "3");
        return entries[0].sections[0];
    }

    std::vector<std::string> formatErrors;
    PlanTemplate planTemplate{
        [this](const std::string& message) { formatErrors.push_back(message); }};
};

// A default entry holds one empty section while sectionCount is 0, so size and count disagree
// until a parse sets both; a parse with no section line leaves the list empty, as a later test
// shows.
TEST(TemplateEntry, FreshEntryHasOneFreshSectionAndCountZero) {
    const TemplateEntry entry;
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.comments, "");
    ASSERT_EQ(entry.sections.size(), 1u);
    EXPECT_EQ(entry.sections[0].name, "");
    EXPECT_EQ(entry.sections[0].written, "");
    EXPECT_EQ(entry.sections[0].expanded, "");
    EXPECT_EQ(entry.sectionCount, 0);
}

TEST_F(PlanTemplateTest, WorkedExampleWithLineFeedsAlone) {
    std::vector<TemplateEntry> entries;
    // Traced: two body words become three, because the repeat (2) adds its word twice, numbered
    // (1) and (2) only in the expanded text; with fewer than five words on the line, each word is
    // followed by a space.
    EXPECT_EQ(planTemplate.ParseTemplate("<甲>\n#注释\n[1]\n后一大小 后一单双(2)\n", entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "甲");
    // A comment line loses its '#' and its line feed and gains CR LF.
    EXPECT_EQ(entries[0].comments, "注释\r\n");
    EXPECT_EQ(entries[0].sectionCount, 1);
    ASSERT_EQ(entries[0].sections.size(), 1u);
    EXPECT_EQ(entries[0].sections[0].name, "1");
    EXPECT_EQ(entries[0].sections[0].written, "后一大小 后一单双 后一单双 ");
    EXPECT_EQ(entries[0].sections[0].expanded, "后一大小 后一单双(1) 后一单双(2) ");
    EXPECT_TRUE(formatErrors.empty());
}

TEST_F(PlanTemplateTest, WorkedExampleWithCrLfKeepsTheCommentsCarriageReturn) {
    std::vector<TemplateEntry> entries;
    EXPECT_EQ(
        planTemplate.ParseTemplate("<甲>\r\n#注释\r\n[1]\r\n后一大小 后一单双(2)\r\n", entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "甲");
    // Only the line feed ends the comment line, so its CR stays and the added CR LF follows it,
    // giving CR CR LF; section bodies, by contrast, take CR LF as one break.
    EXPECT_EQ(entries[0].comments, "注释\r\r\n");
    EXPECT_EQ(entries[0].sectionCount, 1);
    ASSERT_EQ(entries[0].sections.size(), 1u);
    EXPECT_EQ(entries[0].sections[0].name, "1");
    EXPECT_EQ(entries[0].sections[0].written, "后一大小 后一单双 后一单双 ");
    EXPECT_EQ(entries[0].sections[0].expanded, "后一大小 后一单双(1) 后一单双(2) ");
    EXPECT_TRUE(formatErrors.empty());
}

TEST_F(PlanTemplateTest, SectionBodiesAreJoinedAsWrittenAndExpanded) {
    struct Case {
        const char* body;
        const char* written;
        const char* expanded;
    };
    // Worked: in "12*3" the first single-digit product found is 2*3, which becomes 6 and leaves
    // "16", while Product on the whole word would give 36. In "a(4) b c" the four copies of a plus
    // b fill the five-word line, so CR LF follows b.
    const Case cases[] = {
        // five words per line: CR LF after the fifth, a space after every other
        {"a b c d e f g", "a b c d e\r\nf g ", "a b c d e\r\nf g "},
        // a line feed alone ends a word just as CR LF does
        {"a b\nc\r\nd", "a b c d ", "a b c d "},
        // empty words are kept
        {"a  b", "a  b ", "a  b "},
        // products are computed for the expanded word only, on single digits
        {"2*3*4", "2*3*4 ", "24 "},
        {"12*3", "12*3 ", "16 "},
        // a range keeps its lower end in both lists
        {"3~7", "3 ", "3 "},
        // repeats: ASCII, full-width or mixed parentheses; numbered with ASCII ones
        {"大（3）", "大 大 大 ", "大(1) 大(2) 大(3) "},
        {"小(2） 单（2)", "小 小 单 单 ", "小(1) 小(2) 单(1) 单(2) "},
        {"甲 乙(0) 丙", "甲 丙 ", "甲 丙 "},
        {"2*3(2)", "2*3 2*3 ", "6(1) 6(2) "},
        // repeated words count towards the line layout
        {"a(4) b c", "a a a a b\r\nc ", "a(1) a(2) a(3) a(4) b\r\nc "},
    };
    for (const Case& c : cases) {
        // All cases share one test, so the trace names the body in any failure.
        SCOPED_TRACE(c.body);
        const TemplateSection section = SectionOf(c.body);
        EXPECT_EQ(section.written, c.written);
        EXPECT_EQ(section.expanded, c.expanded);
    }
}

TEST_F(PlanTemplateTest, TwoEntriesJoinedBySeparator) {
    std::vector<TemplateEntry> entries;
    // Text after |+| is read as a new entry, and the '#c' comment of the second entry stays out of
    // the first.
    EXPECT_EQ(planTemplate.ParseTemplate("<a>\n[1]\nx y\n|+|<b>\n#c\n[2]\nz\n", entries), 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[0].comments, "");
    ASSERT_EQ(entries[0].sections.size(), 1u);
    EXPECT_EQ(entries[0].sections[0].written, "x y ");
    EXPECT_EQ(entries[1].name, "b");
    EXPECT_EQ(entries[1].comments, "c\r\n");
    ASSERT_EQ(entries[1].sections.size(), 1u);
    EXPECT_EQ(entries[1].sections[0].name, "2");
    EXPECT_EQ(entries[1].sections[0].written, "z ");
}

TEST_F(PlanTemplateTest, ParseTemplateReplacesThePreviousEntries) {
    // Three stale entries go in; the result holds only the parsed entries, and an empty text
    // leaves the vector empty with a count of 0.
    std::vector<TemplateEntry> entries(3);
    entries[0].name = "old";
    EXPECT_EQ(planTemplate.ParseTemplate("<new>\n[1]\nx\n", entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "new");
    EXPECT_EQ(planTemplate.ParseTemplate("", entries), 0);
    EXPECT_TRUE(entries.empty());
}

TEST_F(PlanTemplateTest, NameRunsFromTheFirstOpeningToTheLastClosingBracket) {
    std::string name;
    EXPECT_TRUE(planTemplate.ReadName("<a> <b>\n[1]\nx\n", name));
    // The name is cut from the first '<' to the last '>' on that line, so the inner brackets of
    // "<a> <b>" stay in it.
    EXPECT_EQ(name, "a> <b");
}

TEST_F(PlanTemplateTest, NameStaysOnItsLine) {
    std::string name;
    EXPECT_TRUE(planTemplate.ReadName("<a\n<b>\n", name));
    // The first line has no closing bracket and yields nothing; the name comes from the line that
    // has both brackets.
    EXPECT_EQ(name, "b");
}

TEST_F(PlanTemplateTest, EntryWithoutNameShowsTheFormatMessage) {
    std::vector<TemplateEntry> entries;
    // Text with no angle brackets still forms one entry, with no name, comments or sections, and
    // raises one message carrying that text.
    EXPECT_EQ(planTemplate.ParseTemplate("后一5注", entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "");
    EXPECT_EQ(entries[0].comments, "");
    EXPECT_EQ(entries[0].sectionCount, 0);
    EXPECT_TRUE(entries[0].sections.empty());
    ASSERT_EQ(formatErrors.size(), 1u);
    EXPECT_EQ(formatErrors[0], kFormatMessage + "后一5注");
}

TEST_F(PlanTemplateTest, EntryWithoutNameStillReadsItsSections) {
    std::vector<TemplateEntry> entries;
    const std::string text = "#x\n[2]\n大 小\n";
    EXPECT_EQ(planTemplate.ParseTemplate(text, entries), 1);
    ASSERT_EQ(formatErrors.size(), 1u);
    // The message carries the full entry text, line feeds included, and reading still goes on:
    // comments and sections are filled.
    EXPECT_EQ(formatErrors[0], kFormatMessage + text);
    EXPECT_EQ(entries[0].name, "");
    EXPECT_EQ(entries[0].comments, "x\r\n");
    ASSERT_EQ(entries[0].sections.size(), 1u);
    EXPECT_EQ(entries[0].sections[0].written, "大 小 ");
}

TEST_F(PlanTemplateTest, FailedReadNameKeepsTheName) {
    std::string name = "kept";
    EXPECT_FALSE(planTemplate.ReadName("no brackets", name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(planTemplate.ReadName("<>", name));  // a name needs one character
    EXPECT_EQ(name, "kept");
    // Each failed ReadName sends one format message, hence two here.
    EXPECT_EQ(formatErrors.size(), 2u);
}

TEST_F(PlanTemplateTest, CommentsAreAppendedInOrder) {
    std::string comments = "old\r\n";
    EXPECT_TRUE(planTemplate.ReadComments("#one\n<a>\n#\n# two\n", comments));
    // ReadComments appends to what the string held and takes '#' lines anywhere in the text, even
    // after a name line. An empty '#' line adds a bare CR LF, and the space after '#' is kept.
    EXPECT_EQ(comments, "old\r\none\r\n\r\n two\r\n");
    std::string none = "kept";
    // With no '#' line it returns false and leaves the string as it was.
    EXPECT_FALSE(planTemplate.ReadComments("<a>\n[1]\nx\n", none));
    EXPECT_EQ(none, "kept");
}

TEST_F(PlanTemplateTest, SectionsEndAtTheNextSectionOrComment) {
    TemplateEntry entry;
    // Section [1] ends at the line [2], and [2] ends at the '#note' line, so 'ignored' falls in no
    // section; the text after ']' on a header line is not part of the name.
    EXPECT_TRUE(
        planTemplate.ReadSections("<a>\n[1] tail\nx y\n[2]\nz\n#note\nignored\n[3]", entry));
    EXPECT_EQ(entry.sectionCount, 2);  // "[3]" has no line feed after it
    ASSERT_EQ(entry.sections.size(), 2u);
    EXPECT_EQ(entry.sections[0].name, "1");
    EXPECT_EQ(entry.sections[0].written, "x y ");
    EXPECT_EQ(entry.sections[1].name, "2");
    EXPECT_EQ(entry.sections[1].written, "z ");
}

TEST_F(PlanTemplateTest, SectionNameRunsToTheLastClosingBracketOfTheLine) {
    TemplateEntry entry;
    EXPECT_TRUE(planTemplate.ReadSections("[1] [2]\nx\n", entry));
    ASSERT_EQ(entry.sections.size(), 1u);
    // Like ReadName, the section name runs to the last ']' of its line.
    EXPECT_EQ(entry.sections[0].name, "1] [2");
}

TEST_F(PlanTemplateTest, TemplateWithoutSectionLineHasNoSections) {
    std::vector<TemplateEntry> entries;
    // The first entry has a body but no bracketed line, and the header of the second has no line
    // feed after it; both end with no sections and a count of 0.
    EXPECT_EQ(planTemplate.ParseTemplate("<a>\n大 小\n|+|<b>\n[1]", entries), 2);
    for (const TemplateEntry& entry : entries) {
        EXPECT_EQ(entry.sectionCount, 0);
        EXPECT_TRUE(entry.sections.empty());
    }
}

TEST_F(PlanTemplateTest, ExpandBodyReplacesBothTexts) {
    std::string expanded = "old";
    std::string written = "old";
    planTemplate.ExpandBody("a(2) b", expanded, written);
    EXPECT_EQ(expanded, "a(1) a(2) b ");
    EXPECT_EQ(written, "a a b ");
    planTemplate.ExpandBody("", expanded, written);  // the joiners start afresh
    EXPECT_EQ(expanded, "");
    EXPECT_EQ(written, "");
    // The layout both joiners share: five words per line and CR LF between lines.
    EXPECT_EQ(planTemplate.WrittenJoiner().wordsPerLine, 5);
    EXPECT_EQ(planTemplate.ExpandedJoiner().lineSeparator, "\r\n");
}

TEST_F(PlanTemplateTest, ExpandProductReplacesEveryOccurrenceOfTheFirstMatch) {
    std::string exp;
    EXPECT_TRUE(planTemplate.ExpandProduct("2*3x2*3", exp));
    // Only the first product found is computed, and every copy of that exact text is replaced.
    EXPECT_EQ(exp, "6x6");
    EXPECT_TRUE(planTemplate.ExpandProduct("a2*b", exp));
    // "a2*b" matches "2*", whose product is 2, so only the star goes.
    EXPECT_EQ(exp, "a2b");
    EXPECT_FALSE(planTemplate.ExpandProduct("23", exp));
    // With no product it returns false and exp still receives the value unchanged.
    EXPECT_EQ(exp, "23");
}

// Product multiplies the pieces between stars. An empty piece is skipped, so "2*" gives 2; a piece
// that is not a number counts as 0, and no piece at all gives 1. 9 to the 11th, 31381059609, still
// fits, while values past int64 clamp to its maximum, or to its minimum when negative.
TEST_F(PlanTemplateTest, ProductOfThePieces) {
    EXPECT_EQ(planTemplate.Product("2*3*4"), 24);
    EXPECT_EQ(planTemplate.Product("2*"), 2);
    EXPECT_EQ(planTemplate.Product("7"), 7);
    EXPECT_EQ(planTemplate.Product("12*3"), 36);
    EXPECT_EQ(planTemplate.Product("2*x"), 0);
    EXPECT_EQ(planTemplate.Product(""), 1);
    EXPECT_EQ(planTemplate.Product("9*9*9*9*9*9*9*9*9*9*9"), 31381059609);
    EXPECT_EQ(planTemplate.Product(std::string(40, '9') + "*9"),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(planTemplate.Product("-" + std::string(40, '9') + "*9"),
              std::numeric_limits<int64_t>::min());
}

TEST_F(PlanTemplateTest, ExpandRangeCutsBothWords) {
    std::string value = "和3~17x3~17";
    std::string exp;
    // Every range in the word loses its '~' and upper number, not only the first, and exp receives
    // the cut value.
    EXPECT_TRUE(planTemplate.ExpandRange(value, exp));
    EXPECT_EQ(value, "和3x3");
    EXPECT_EQ(exp, "和3x3");
    std::string plain = "大";
    // With no '~' it returns false and exp is set to the value unchanged.
    EXPECT_FALSE(planTemplate.ExpandRange(plain, exp));
    EXPECT_EQ(plain, "大");
    EXPECT_EQ(exp, "大");
}

TEST_F(PlanTemplateTest, ExpandRepeatAddsToTheJoiners) {
    std::string expanded;
    std::string written;
    planTemplate.ExpandBody("", expanded, written);  // sets the layout
    std::string value = "x(2)";
    std::string exp = "y(2)";
    // ExpandRepeat strips the count from both words and adds the copies straight to the joiners:
    // the written word twice, the expanded one numbered (1) and (2).
    EXPECT_TRUE(planTemplate.ExpandRepeat(value, exp));
    EXPECT_EQ(value, "x");
    EXPECT_EQ(exp, "y");
    EXPECT_EQ(planTemplate.WrittenJoiner().JoinedText(), "x x ");
    EXPECT_EQ(planTemplate.ExpandedJoiner().JoinedText(), "y(1) y(2) ");
    std::string plain = "z(12)";
    EXPECT_FALSE(planTemplate.ExpandRepeat(plain, exp));  // one digit only
    EXPECT_EQ(plain, "z(12)");
}

}  // namespace
}  // namespace veltra
