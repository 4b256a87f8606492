// The desktop-window tests' application and helpers.
#include "tests/qt/qt_test_environment.h"

#include <stdlib.h>

#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "faces/qt/qt_application.h"

namespace veltra::test {
namespace {

// Keeps the handler that was installed before QuietHandler, so QuietHandler can pass other
// messages on and TearDown can put it back; it stays null on Xvfb, where no handler is swapped in.
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says so for every raise() and window mask: not news.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    defaultHandler(type, context, message);
}

// QApplication keeps references to argc and argv, so they live at namespace scope to outlast the
// application.
char kProgram[] = "veltra-test";
char* kArgv[] = {kProgram, nullptr};
int kArgc = 1;

}  // namespace

void QtTestEnvironment::SetUp() {
    char pattern[] = "/tmp/veltra-xdg-XXXXXX";  // mkdtemp makes it 0700
    // If mkdtemp fails, runtimeDir stays empty: XDG_RUNTIME_DIR is left as it was and TearDown
    // removes nothing.
    if (const char* made = mkdtemp(pattern)) {
        runtimeDir = made;
        setenv("XDG_RUNTIME_DIR", made, 1);
    }
    if (platform == Platform::kXvfb) {
        display = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(display->Running()) << display->Error();
        setenv("DISPLAY", display->Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        defaultHandler = qInstallMessageHandler(QuietHandler);
    }
    // Built only after QT_QPA_PLATFORM and DISPLAY are set, because the platform is chosen when
    // the application is constructed.
    application = std::make_unique<QApplication>(kArgc, kArgv);
    PrepareQtApplication("veltra-test");
}

void QtTestEnvironment::TearDown() {
    // The application goes before the Xvfb display it may be connected to.
    application.reset();
    display.reset();
    // std::exchange clears the saved handler, so a second TearDown does not install it again.
    if (defaultHandler) qInstallMessageHandler(std::exchange(defaultHandler, nullptr));
    if (!runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
    }
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // One last check after the deadline, so a condition that came true during the final wait
        // still counts as success.
        if (deadline.hasExpired()) return condition();
        QTest::qWait(5);  // runs the event loop meanwhile
    }
    return true;
}

MessageBoxAnswerer::MessageBoxAnswerer(std::string answer) : button(std::move(answer)) {
    watch.setInterval(10);
    // Polls every 10 ms; the timer also fires inside a message box's own modal loop. A box with no
    // button of the wanted text is rejected, so no box is left open.
    QObject::connect(&watch, &QTimer::timeout, &watch, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        Seen s;
        s.text = box->text().toStdString();
        s.caption = box->windowTitle().toStdString();
        QPushButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            s.buttons.push_back(b->text().toStdString());
            if (b->text().toStdString() == button) chosen = qobject_cast<QPushButton*>(b);
        }
        seen.push_back(s);
        if (chosen) {
            QTest::mouseClick(chosen, Qt::LeftButton);
        } else {
            box->reject();
        }
    });
    watch.start();
}

}  // namespace veltra::test
