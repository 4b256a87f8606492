// A store of real draws for the local server's --store, made with its own import
// command, so that tests run the program against real draws as a player's server does.
#pragma once

#include <filesystem>
#include <string>

namespace veltra::test {

// Imports into directory/draws.sqlite the 82 draws of 2026-12-10 and the draws 001 to
// lastOfDay11 of 2026-12-11, at 08:30 and every ten minutes after (the default
// timetable); their faces follow a fixed formula. Returns the store's path; a failed
// import is a test failure.
std::string RealDrawStore(const std::filesystem::path& directory, int lastOfDay11);

}  // namespace veltra::test
