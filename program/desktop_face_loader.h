// Finds and loads the desktop face module (faces/qt), so that a run without a
// display never maps the toolkit's libraries.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "window/desktop_face.h"

namespace veltra {

inline constexpr char kDesktopFaceModule[] = "veltra_face_qt.so";

// Where the module is looked for, in this order: beside the executable (the build
// tree), then the installed layouts ../lib/veltra-jlk3/ and ../LIBDIR/veltra-jlk3/
// (LIBDIR as installed, e.g. lib/x86_64-linux-gnu). Add further places here.
std::vector<std::filesystem::path> DesktopFaceSearchPath(
    const std::filesystem::path& executableDirectory);

struct LoadedDesktopFace {
    std::unique_ptr<DesktopFace> face;  // null when the module could not be used
    std::string error;                  // why not, for the user
};

// Opens the first module of the search path that exists and starts its face. The
// module stays loaded for the rest of the process.
LoadedDesktopFace LoadDesktopFace(const std::filesystem::path& executableDirectory,
                                  const DesktopFaceOptions& options);

}  // namespace veltra
