// A locale that writes numbers with a decimal comma (de_DE.UTF-8), made with
// localedef into a LOCPATH in the build directory, for tests that must hold whatever
// locale the desktop hands the program.
#pragma once

#include <clocale>
#include <filesystem>
#include <string>

namespace veltra::test {

// Makes the locale (once) and points LOCPATH at it. Empty when that worked,
// otherwise why not. Afterwards setlocale(LC_ALL, kCommaLocale) switches to it.
std::string PrepareCommaLocale();
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
// The directory LOCPATH points at once the locale is made.
std::filesystem::path CommaLocaleDirectory();

// Switches the process's C locale to the comma locale while it lives, as the
// desktop window's toolkit does at start; Active() is false when that failed.
class ScopedCommaLocale {
  public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool Active() const { return active; }
    const std::string& Error() const { return error; }

  private:
    std::string previous;
    bool active = false;
    std::string error;
};

}  // namespace veltra::test
