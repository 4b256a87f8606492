// Notifications on a private session bus started by the test: a small notification
// service of the test's own receives what the window system sends; without the
// service a notification is dropped quietly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "faces/qt/qt_window_system.h"
#include "tests/qt/fake_notifications.h"
#include "tests/qt/qt_test_environment.h"

namespace veltra {
namespace {

// dbus-daemon --session on a socket of its own, for the whole test program; set up
// before the QApplication, so that Qt's session bus is this one.
class PrivateBus : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/dbus-daemon")) return;
        int out[2];
        if (pipe(out) != 0) return;
        daemon = fork();
        if (daemon == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork",
                  "--print-address=1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* reader = fdopen(out[0], "r");
        char line[1024] = {};
        if (reader && std::fgets(line, sizeof line, reader)) {
            address = line;
            while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) {
                address.pop_back();
            }
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        }
        if (reader) fclose(reader);
    }
    void TearDown() override {
        if (daemon > 0) {
            kill(daemon, SIGTERM);
            waitpid(daemon, nullptr, 0);
        }
    }
    static inline std::string address;

  private:
    pid_t daemon = -1;
};

const auto* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);
const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

TEST(DesktopNotifier, ALiveDrawReachesTheNotificationServiceOnTheSessionBus) {
    if (PrivateBus::address.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection service = QDBusConnection::connectToBus(
        QString::fromStdString(PrivateBus::address), QStringLiteral("fake-notifications"));
    ASSERT_TRUE(service.isConnected());
    test::FakeNotifications fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QtWindowSystem windows;
    windows.ShowNotification("吉林快3 第20261211011期 1,2,3", "011-013期 和值大小【大】→中");
    ASSERT_TRUE(test::WaitFor([&] { return fake.calls == 1; }, 10000));
    EXPECT_EQ(fake.summary.toStdString(), "吉林快3 第20261211011期 1,2,3");
    EXPECT_EQ(fake.body.toStdString(), "011-013期 和值大小【大】→中");
    EXPECT_EQ(fake.timeout, -1) << "the desktop's own timeout";

    // The service gone: the next notification goes nowhere, and nothing is shown.
    service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    windows.ShowNotification("吉林快3 第20261211012期 4,5,6", "");
    // A round trip on the same connection: the bus has handled the notification
    // before it answers this.
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications")));
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.calls, 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<QMessageBox*>(widget), nullptr) << "no error box";
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
}

}  // namespace
}  // namespace veltra
