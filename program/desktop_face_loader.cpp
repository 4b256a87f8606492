// Loading the desktop face module.
#include "program/desktop_face_loader.h"

#include <dlfcn.h>

#include <system_error>

#ifndef VELTRA_INSTALL_LIBDIR
// Used when the build names no library directory. It then equals the second search place, which
// DesktopFaceSearchPath drops as a duplicate.
#define VELTRA_INSTALL_LIBDIR "lib"
#endif

namespace veltra {

std::vector<std::filesystem::path> DesktopFaceSearchPath(
    const std::filesystem::path& executableDirectory) {
    // The executable's parent directory stands for the install prefix: /usr/bin gives /usr.
    const std::filesystem::path prefix = executableDirectory.parent_path();
    std::vector<std::filesystem::path> places = {
        executableDirectory / kDesktopFaceModule,
        prefix / "lib" / "veltra-jlk3" / kDesktopFaceModule,
    };
    const std::filesystem::path installed =
        prefix / VELTRA_INSTALL_LIBDIR / "veltra-jlk3" / kDesktopFaceModule;
    // Added only when the library directory differs from plain lib, so no place appears twice in
    // the list.
    if (installed != places.back()) places.push_back(installed);
    return places;
}

LoadedDesktopFace LoadDesktopFace(const std::filesystem::path& executableDirectory,
                                  const DesktopFaceOptions& options) {
    LoadedDesktopFace loaded;
    for (const std::filesystem::path& place : DesktopFaceSearchPath(executableDirectory)) {
        std::error_code error;
        // A place that does not exist, or cannot be checked, is skipped. Only the first existing
        // place is opened: any failure there ends the search without trying the later places.
        if (!std::filesystem::exists(place, error)) continue;
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            // dlerror can give null, so a message of our own stands in.
            loaded.error = why ? why : place.string() + ": cannot be loaded";
            return loaded;
        }
        const auto open =
            reinterpret_cast<OpenDesktopFaceFunction>(dlsym(module, kOpenDesktopFace));
        if (!open) {
            loaded.error = place.string() + ": no " + kOpenDesktopFace;
            return loaded;
        }
        // The module's entry point gets the version this program expects; a null face is reported
        // as a version mismatch. The module handle is never closed, so the module stays mapped.
        loaded.face.reset(open(kDesktopFaceVersion, options));
        if (!loaded.face) loaded.error = place.string() + ": built for another version";
        return loaded;
    }
    // Reached only when no place exists. The message names only the ../lib/veltra-jlk3 place.
    loaded.error = std::string("no ") + kDesktopFaceModule + " beside the program or in " +
                   (executableDirectory.parent_path() / "lib" / "veltra-jlk3").string();
    return loaded;
}

}  // namespace veltra
