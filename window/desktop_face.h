// The desktop face as the program loads it at run time: a module (faces/qt) with one
// entry point that starts the toolkit and hands back its window system. Everything
// between the program and the module goes through this interface, so the module
// shares no state with the program's own libraries.
#pragma once

#include <string>

#include "window/window_system.h"

namespace veltra {

struct DesktopFaceOptions {
    char* programName = nullptr;    // argv[0]; the toolkit sees no other argument
    std::string applicationName;    // the name the desktop shows for the program
    bool reportFirstPaint = false;  // "first-paint WINDOW NS" on standard error per window
    bool verbose = false;           // the toolkit's own warnings on standard error
};

// A running desktop toolkit and its window system. Destroy it after everything that
// uses the window system; the module stays loaded for the rest of the process.
class DesktopFace {
  public:
    virtual ~DesktopFace() = default;
    virtual WindowSystem& Windows() = 0;
};

// The module's entry point, exported under kOpenDesktopFace: the face, or null when
// version is not the one the module was built with.
inline constexpr int kDesktopFaceVersion = 3;
inline constexpr char kOpenDesktopFace[] = "VeltraOpenDesktopFace";
using OpenDesktopFaceFunction = DesktopFace* (*)(int version, const DesktopFaceOptions& options);

}  // namespace veltra
