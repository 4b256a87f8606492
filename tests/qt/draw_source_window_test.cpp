// The label of the draws' source in the desktop window, found by its objectName after
// a start against the local server: simulated draws on a red strip that cannot be
// missed, a store's real draws plainly. Pictures of both are kept as artifacts
// (artifacts/source-simulated.png, artifacts/source-real.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>

#include "app/application.h"
#include "app/draw_source_text.h"
#include "app/main_window_design.h"
#include "faces/qt/qt_window_system.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/app_server_process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/real_draw_store.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

constexpr int64_t k1005 = 1796954700;  // 2026-12-11 10:05 at UTC+8

struct NoLaunch : ProcessLauncher {
    bool Launch(const std::string&, const std::vector<std::string>&) override { return true; }
};

struct Shown {
    std::string text;
    QColor strip;
    QColor words;
    bool visible = false;
};

// Starts the program against a server with these options; what the label shows, and
// the window's picture saved under the artifact folder.
Shown StartAndShoot(const std::vector<std::string>& serverArgs, const QString& picture) {
    test::ScopedTimeZone zone{"CST-8"};
    std::vector<std::string> args = {"--now", std::to_string(k1005), "--secret", "source"};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    test::AppServerProcess server(args);
    EXPECT_TRUE(server.Running()) << server.Error();
    test::TempDir dir;
    test::ManualClock clock;
    clock.now = k1005;
    NoLaunch launcher;
    const HttpTransport transport;
    QtWindowSystem windows;
    Application program(
        windows, clock, launcher, transport,
        {dir.Path(), dir.Path(), server.MainUrl(), server.FallbackUrl(), nullptr, std::nullopt});
    int code = -1;
    Shown shown;
    if (!program.Start(code)) {
        ADD_FAILURE() << "start-up failed";
        return shown;
    }
    QWidget* main = windows.WindowWidgetOf(kMainWindow);
    auto* label = test::FindControl<QLabel>(main, control::kDrawSource);
    if (label == nullptr) {
        ADD_FAILURE() << "no label " << control::kDrawSource;
        return shown;
    }
    shown.visible = label->isVisible();
    shown.text = label->text().toStdString();
    // Taken once the advert page has come in, so the picture shows the whole window.
    auto* advert = test::FindControl<QWidget>(main, control::kAdvertBox);
    QImage shot;
    test::WaitFor([&] {
        shot = main->grab().toImage();
        const QImage box = shot.copy(advert->geometry());
        return box.pixelColor(20, 20) != box.pixelColor(box.width() / 2, 60);
    });
    const QString folder = VELTRA_ARTIFACT_DIR;
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + "/" + picture));
    const QRect strip = label->geometry();
    shown.strip = shot.pixelColor(strip.right() - 3, strip.center().y());
    shown.words = label->palette().color(QPalette::WindowText);
    return shown;
}

TEST(DrawSourceWindow, SimulatedDrawsCannotBeMissedRealOnesArePlain) {
    const Shown simulated = StartAndShoot({}, "source-simulated.png");
    EXPECT_TRUE(simulated.visible);
    EXPECT_EQ(simulated.text, kSimulatedText);
    EXPECT_EQ(simulated.strip, QColor(QRgb(kSimulatedColour)));
    EXPECT_EQ(simulated.words, QColor(Qt::white));

    test::TempDir storeDir;
    const Shown real =
        StartAndShoot({"--store", test::RealDrawStore(storeDir.Path(), 10)}, "source-real.png");
    EXPECT_TRUE(real.visible);
    EXPECT_EQ(real.text, "真实开奖：本地开奖记录");
    EXPECT_EQ(real.strip, QColor(QRgb(kRealColour)));
    EXPECT_LT(real.words.lightness(), 100);  // dark words on the light strip
}

}  // namespace
}  // namespace veltra
