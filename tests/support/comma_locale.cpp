// The comma-decimal locale of the tests.
#include "tests/support/comma_locale.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace veltra::test {
namespace {

// Made once per build directory (localedef takes seconds) and kept there for every
// later test process: made in a directory of its own, then renamed into place, so
// processes running at once never see half of it.
struct MadeLocale {
    MadeLocale();
    std::filesystem::path directory;
    std::string error;
};

bool HasLocale(const std::filesystem::path& directory) {
    std::error_code ignored;
    return std::filesystem::exists(directory / kCommaLocale / "LC_NUMERIC", ignored);
}

MadeLocale::MadeLocale() : directory(VELTRA_TEST_LOCALE_DIR) {
    if (HasLocale(directory)) return;
    std::string pattern = directory.string() + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a directory beside " + directory.string();
        return;
    }
    const std::filesystem::path made = pattern;
    const std::string target = (made / kCommaLocale).string();
    std::vector<std::string> words = {"localedef", "-i", "de_DE", "-f", "UTF-8", target};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool ran = spawned == 0 && waitpid(pid, &status, 0) == pid;
    // localedef exits 1 on mere warnings; what counts is the numeric category.
    std::error_code ignored;
    if (ran && HasLocale(made)) std::filesystem::rename(made, directory, ignored);
    std::filesystem::remove_all(made, ignored);  // left only when another process won
    if (!HasLocale(directory)) {
        error = ran ? "localedef made no de_DE.UTF-8 (install the locales package)"
                    : "cannot run localedef (install the locales package)";
    }
}

const MadeLocale& Made() {
    static const MadeLocale made;
    return made;
}

}  // namespace

std::string PrepareCommaLocale() {
    const MadeLocale& made = Made();
    if (made.error.empty()) setenv("LOCPATH", made.directory.c_str(), 1);
    return made.error;
}

std::filesystem::path CommaLocaleDirectory() {
    return Made().directory;
}

ScopedCommaLocale::ScopedCommaLocale() {
    previous = std::setlocale(LC_ALL, nullptr);
    error = PrepareCommaLocale();
    if (!error.empty()) return;
    if (!std::setlocale(LC_ALL, kCommaLocale)) {
        error = "setlocale refused de_DE.UTF-8";
        return;
    }
    // The point of the exercise: this locale really writes a decimal comma.
    active = std::localeconv()->decimal_point == std::string(",");
    if (!active) error = "de_DE.UTF-8 has no decimal comma";
}

ScopedCommaLocale::~ScopedCommaLocale() {
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace veltra::test
