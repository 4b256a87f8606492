// The desktop face module's entry point: QApplication, the program's look and the Qt
// window system, behind the DesktopFace interface.
#include <time.h>

#include <QApplication>
#include <iostream>
#include <string>

#include "window/desktop_face.h"
#include "faces/qt/font_warm_up.h"
#include "faces/qt/qt_application.h"
#include "faces/qt/qt_window_system.h"

namespace veltra {
namespace {

class QtDesktopFace final : public DesktopFace {
  public:
    explicit QtDesktopFace(const DesktopFaceOptions& options)
        : arguments{options.programName, nullptr}, application(argumentCount, arguments) {
        PrepareQtApplication(options.applicationName);
        if (options.reportFirstPaint) {
            windows.SetFirstPaintListener([](const std::string& window) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                // One write, so that a reader on a pipe gets the line whole.
                const std::string line = "first-paint " + window + " " +
                                         std::to_string(now.tv_sec * 1'000'000'000LL + now.tv_nsec) + "\n";
                std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
                std::cerr.flush();
            });
        }
    }

    WindowSystem& Windows() override { return windows; }

  private:
    // Started first: fontconfig is read on its own thread while Qt starts.
    const FontWarmUp fonts;
    // Qt sees no options of its own: the command line is the program's.
    int argumentCount = 1;
    char* arguments[2];
    QApplication application;
    QtWindowSystem windows;
};

}  // namespace
}  // namespace veltra

extern "C" __attribute__((visibility("default"))) veltra::DesktopFace* VeltraOpenDesktopFace(
    int version, const veltra::DesktopFaceOptions& options) {
    if (version != veltra::kDesktopFaceVersion) return nullptr;
    // Before the QApplication: Qt warns while it starts (XDG_RUNTIME_DIR and the like).
    veltra::FilterQtMessages(options.verbose);
    return new veltra::QtDesktopFace(options);
}
