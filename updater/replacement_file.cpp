// Temporary file beside the target, fsync, chmod, rename(2).
#include "updater/replacement_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/compiler_warnings.h"

namespace veltra {

ReplacementFile::~ReplacementFile() {
    Discard();
}

bool ReplacementFile::Create(const std::filesystem::path& finalPath) {
    // Discarding first means a second Create drops the earlier temporary file instead of leaking
    // it, and the failure state is reset so FailedStep and ErrorNumber describe only this attempt.
    Discard();
    failedStep = Step::kNone;
    errorNumber = 0;
    target = finalPath;
    // A bare name such as "app" has no parent path, so the temporary file goes in "."; keeping it
    // in the target's directory keeps both on one filesystem for the later rename.
    const std::filesystem::path directory =
        finalPath.has_parent_path() ? finalPath.parent_path() : std::filesystem::path(".");
    // Hidden, so a listing of the directory does not show a half-written file.
    VELTRA_GCC12_FALSE_RESTRICT_BEGIN
    std::string pattern =
        (directory / ("." + finalPath.filename().string() + ".new-XXXXXX")).string();
    VELTRA_GCC12_FALSE_RESTRICT_END
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(Step::kCreate, errno);
    temporaryPath = pattern;
    return true;
}

bool ReplacementFile::Write(std::span<const unsigned char> bytes) {
    if (fd < 0) return Fail(Step::kWrite, EBADF);
    while (!bytes.empty()) {
        // write may take fewer bytes than offered: with 10 bytes and a return of 4, subspan leaves
        // 6 for the next pass, and an EINTR interruption is simply retried.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(Step::kWrite, errno);
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

bool ReplacementFile::Commit(mode_t mode) {
    if (fd < 0) return Fail(Step::kWrite, EBADF);
    if (fsync(fd) != 0) return Fail(Step::kSync, errno);
    if (fchmod(fd, mode) != 0) return Fail(Step::kMode, errno);
    const int closing = fd;
    // fd is set to -1 before close, so a failing close does not lead Discard to close the same
    // descriptor number again.
    fd = -1;
    if (close(closing) != 0) return Fail(Step::kClose, errno);
    if (rename(temporaryPath.c_str(), target.c_str()) != 0) return Fail(Step::kRename, errno);
    // Cleared only after a successful rename, so Discard and the destructor no longer unlink
    // anything; on every earlier failure the path is still set and Fail's Discard removes the
    // temporary file.
    temporaryPath.clear();

    // Make the rename itself durable. The new file is in place already, so a failure
    // here changes nothing the caller could act on.
    const std::filesystem::path directory =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

void ReplacementFile::Discard() {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (!temporaryPath.empty()) {
        unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
}

// Every failing step goes through here, which records the step and errno and then discards,
// leaving no open descriptor and no temporary file.
bool ReplacementFile::Fail(Step step, int error) {
    failedStep = step;
    errorNumber = error;
    Discard();
    return false;
}

}  // namespace veltra
