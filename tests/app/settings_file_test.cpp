/*
 * Checks SettingsFile against real files in a temporary directory. Reads fall back to the caller's
 * default and create nothing, and each read reopens the file. Writes rewrite the file as GBK text
 * with CRLF line ends, under a bracketed section named by the application text. Byte-exact
 * expectations go through Gbk, which turns UTF-8 literals into the file's encoding.
 * HistoryDaysOfText is checked on values that have made the round trip through the file.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include "base/gbk_text.h"
#include "tests/support/comma_locale.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApplication = "Veltra吉林快3平刷和值大小";

// Every expected file image passes through here, since the file is compared as raw GBK bytes.
std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8).value();
}

TEST(SettingsFile, NoFileGivesDefaultsAndReadsCreateNothing) {
    test::TempDir dir;
    const SettingsFile settings(dir.Path() / kSettingsFileName, kApplication);
    // With no file, kPeriodSettingDefault reads as "3", and the bet count comes back as whatever
    // default the caller passes.
    EXPECT_EQ(settings.ReadSetting(kPeriodSettingKey, kPeriodSettingDefault), "3");
    EXPECT_EQ(settings.ReadSetting(kBetCountKey, "7.5"), "7.5");
    // With no file there is nothing to hide, and Hide reports false.
    EXPECT_FALSE(settings.Hide());
    // Neither the reads nor Hide may leave a file behind.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(SettingsFile, SameBytesUnderADecimalCommaLocale) {
    test::ScopedCommaLocale comma;
    // The locale must really be in force, or the test would prove nothing about decimal points.
    ASSERT_TRUE(comma.Active()) << comma.Error();
    test::TempDir dir;
    const fs::path path = dir.Path() / kSettingsFileName;
    SettingsFile settings(path, kApplication);
    ASSERT_TRUE(settings.WriteSetting(kPeriodSettingKey, "2"));
    ASSERT_TRUE(settings.WriteSetting(kBetCountKey, "7.5"));
    // Under a decimal-comma locale, "7.5" is still written with its point, byte for byte.
    EXPECT_EQ(test::FileBytes(path),
              Gbk(std::string("[") + kApplication + "]\r\n公式期数=2\r\n选择注数=7.5\r\n"));
    EXPECT_EQ(settings.ReadSetting(kBetCountKey, ""), "7.5");
}

TEST(SettingsFile, ChangedPeriodSettingMakesTwoLineFile) {
    test::TempDir dir;
    const SettingsFile settings(dir.Path() / kSettingsFileName, kApplication);
    ASSERT_TRUE(settings.WriteSetting(kPeriodSettingKey, "2"));
    // The section header spells kApplication out as a literal, so a change to the constant shows
    // up here.
    const std::string expected = Gbk("[Veltra吉林快3平刷和值大小]\r\n公式期数=2\r\n");
    EXPECT_EQ(test::FileBytes(dir.Path() / "配置.ini"), expected);
    EXPECT_EQ(settings.ReadSetting(kPeriodSettingKey, kPeriodSettingDefault), "2");

    // Hiding is a no-op here that leaves the file as it is.
    EXPECT_TRUE(settings.Hide());
    EXPECT_EQ(test::FileBytes(dir.Path() / "配置.ini"), expected);

    // An existing key's line is replaced in place and a new key is appended. The bet count is
    // written first, yet it ends up after the period line.
    ASSERT_TRUE(settings.WriteSetting(kBetCountKey, "10"));
    ASSERT_TRUE(settings.WriteSetting(kPeriodSettingKey, "1"));
    EXPECT_EQ(test::FileBytes(dir.Path() / "配置.ini"),
              Gbk("[Veltra吉林快3平刷和值大小]\r\n公式期数=1\r\n选择注数=10\r\n"));
}

TEST(SettingsFile, AnotherProductsSectionIsLeftAlone) {
    test::TempDir dir;
    // A section under a different application name must survive the write untouched.
    const std::string other = Gbk("[Veltra吉林快3平刷和值单双]\r\n公式期数=1\r\n");
    const fs::path file = dir.Write("配置.ini", other);
    const SettingsFile settings(file, kApplication);
    EXPECT_EQ(settings.ReadSetting(kPeriodSettingKey, kPeriodSettingDefault), "3");
    ASSERT_TRUE(settings.WriteSetting(kPeriodSettingKey, "2"));
    // The new section is appended after the existing one, not merged into it.
    EXPECT_EQ(test::FileBytes(file), other + Gbk("[Veltra吉林快3平刷和值大小]\r\n公式期数=2\r\n"));
}

TEST(SettingsFile, EveryReadSeesTheFileAsItIsNow) {
    test::TempDir dir;
    const SettingsFile settings(dir.Path() / kSettingsFileName, kApplication);
    struct Step {
        std::string content;  // written behind the object's back
        const char* period;
        const char* betCount;
    };
    // The section name matches whatever its letter case. Blanks around keys and values are
    // trimmed, and bare LF line ends are read. A non-numeric value comes back as stored, and an
    // empty file gives defaults.
    const Step steps[] = {
        {"[VELTRA吉林快3平刷和值大小]\r\n 公式期数 = 2 \r\n选择注数=7.5\r\n", "2", "7.5"},
        {"[veltra吉林快3平刷和值大小]\n公式期数=x\n", "x", "<default>"},
        {"", "3", "<default>"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.content);
        // The file is rewritten without going through settings, so a cached copy would give stale
        // answers.
        dir.Write(kSettingsFileName.data(), Gbk(step.content));
        EXPECT_EQ(settings.ReadSetting(kPeriodSettingKey, kPeriodSettingDefault), step.period);
        EXPECT_EQ(settings.ReadSetting(kBetCountKey, "<default>"), step.betCount);
    }
}

TEST(SettingsFile, FailedWriteReportsFalse) {
    test::TempDir dir;
    // A directory where the file should be cannot be replaced.
    fs::create_directory(dir.Path() / kSettingsFileName);
    const SettingsFile settings(dir.Path() / kSettingsFileName, kApplication);
    EXPECT_FALSE(settings.WriteSetting(kPeriodSettingKey, "2"));
    // The failed write leaves nothing to read, so the default comes back, and the directory is not
    // removed.
    EXPECT_EQ(settings.ReadSetting(kPeriodSettingKey, kPeriodSettingDefault), "3");
    EXPECT_TRUE(fs::is_directory(dir.Path() / kSettingsFileName));
}

TEST(SettingsFile, HistoryDaysOutsideTheirRangeOrUnreadableReadAsThirty) {
    test::TempDir dir;
    const SettingsFile settings(dir.Path() / kSettingsFileName, kApplication);
    const struct {
        const char* stored;  // nullptr: the key is missing
        int days;
    } cases[] = {{nullptr, 30}, {"1", 1},     {"7", 7},           {"3650", 3650}, {"0", 30},
                 {"3651", 30},  {"-5", 30},   {"", 30},           {"abc", 30},    {"45天", 30},
                 {"7.5", 30},   {" 12 ", 12}, {"99999999999", 30}};
    // Cases run against one file in order. The nullptr case reads a missing key only because it
    // comes first, before any write.
    for (const auto& c : cases) {
        if (c.stored) {
            ASSERT_TRUE(settings.WriteSetting(kHistoryDaysKey, c.stored));
        }
        // Whole numbers from 1 to 3650 are accepted, with blanks around them allowed, so " 12 "
        // gives 12. Zero, 3651, negatives, decimals, trailing text and values past int's range all
        // give 30.
        EXPECT_EQ(HistoryDaysOfText(settings.ReadSetting(kHistoryDaysKey, "")), c.days)
            << (c.stored ? c.stored : "missing");
    }
}

}  // namespace
}  // namespace veltra
