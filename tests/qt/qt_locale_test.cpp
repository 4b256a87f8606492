// The desktop program on a desktop whose locale writes decimal commas: the toolkit
// switches the process to the user's locale at start, and version texts, JSON
// numbers and the settings file must read and write as anywhere else.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "app/application.h"
#include "app/main_window_design.h"
#include "platform/qt/qt_window_system.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/app_server_process.h"
#include "tests/support/comma_locale.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "updater/carried_updater.h"

namespace veltra {
namespace {

// The user's locale, set in the environment before the application starts, as a
// desktop session sets it.
class UserLocaleEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        error = test::PrepareCommaLocale();
        if (error.empty()) setenv("LC_ALL", test::kCommaLocale, 1);
    }
    static std::string error;
};
std::string UserLocaleEnvironment::error;

// Registered in this order: the locale first, then the application that adopts it.
const auto* const kLocale = ::testing::AddGlobalTestEnvironment(new UserLocaleEnvironment);
const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::Offscreen));

constexpr int64_t k1005 = 1796954700;
constexpr const char* kProduct = "Veltra吉林快3平刷和值大小";

TEST(QtLocale, NewerVersionIsOfferedUnderADecimalCommaLocale) {
    ASSERT_EQ(UserLocaleEnvironment::error, "");
    // The application really runs with the user's decimal comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    test::ScopedTimeZone zone{"CST-8"};
    test::AppServerProcess server(
        {"--now", std::to_string(k1005), "--secret", "qt-locale-test", "--offer-version", "1.5"});
    ASSERT_TRUE(server.Running()) << server.Error();
    test::TempDir dir;
    QtWindowSystem windows;
    test::ManualClock clock;
    clock.now = k1005;
    test::RecordingLauncher launcher;
    HttpTransport transport;
    Application program(
        windows, clock, launcher, transport,
        {dir.Path(), dir.Path(), server.MainUrl(), server.FallbackUrl(),
         [](const std::filesystem::path& p) { return WriteCarriedUpdater(p); }, std::nullopt});
    test::MessageBoxAnswerer answerer("取消");
    int code = -1;
    EXPECT_FALSE(program.Start(code));
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text, std::string(kProduct) + "已经更新至1.5\n点击确定立即更新");
    EXPECT_TRUE(launcher.launches.empty());
}

}  // namespace
}  // namespace veltra
