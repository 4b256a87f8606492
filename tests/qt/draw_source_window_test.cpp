// The label of the draws' source in the desktop window, found by its objectName after
// a start against the local server: simulated draws on a red strip that cannot be
// missed, a store's real draws plainly. Pictures of both are kept as artifacts
// (artifacts/source-simulated.png, artifacts/source-real.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <fstream>

#include "app/application.h"
#include "app/draw_source_text.h"
#include "app/main_window_design.h"
#include "platform/qt/qt_window_system.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/app_server_process.h"
#include "tests/support/manual_clock.h"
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

// A store holding the draws of 2026-12-10 and the morning of 2026-12-11, up to 10:00.
std::string StoreWithDraws(const test::TempDir& dir) {
    std::ofstream csv(dir.Path() / "draws.csv");
    csv << "period,numbers,time\n";
    for (int day : {10, 11}) {
        for (int i = 1; i <= (day == 10 ? 82 : 10); ++i) {
            const int minutes = 8 * 60 + 30 + 10 * (i - 1);
            char row[96];
            std::snprintf(
                row, sizeof row, "202612%02d%03d,\"%d,%d,%d\",2026-12-%02d %02d:%02d:00\n", day, i,
                1 + i % 6, 1 + (i * 5) % 6, 1 + (i * 7 + day) % 6, day, minutes / 60, minutes % 60);
            csv << row;
        }
    }
    csv.close();
    const std::string store = (dir.Path() / "draws.sqlite").string();
    std::string output;
    const int code = test::AppServerProcess::RunToEnd(
        {"import", "--store", store, (dir.Path() / "draws.csv").string()}, &output);
    EXPECT_EQ(code, 0) << output;
    return store;
}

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
    const Shown real = StartAndShoot({"--store", StoreWithDraws(storeDir)}, "source-real.png");
    EXPECT_TRUE(real.visible);
    EXPECT_EQ(real.text, "真实开奖：本地开奖记录");
    EXPECT_EQ(real.strip, QColor(QRgb(kRealColour)));
    EXPECT_LT(real.words.lightness(), 100);  // dark words on the light strip
}

}  // namespace
}  // namespace veltra
