// Runs a program as a child process with its arguments as separate argv words (no
// shell), standard input from /dev/null, and collects its exit code and output.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltra::test {

// The exit code when the child could not be started (or could not drop rights).
inline constexpr int kCouldNotStart = 127;

struct ChildRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs program to its end; its output goes to the files "stdout" and "stderr" in
// logDirectory. asUser drops root's rights in the child first.
ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& logDirectory, std::optional<uid_t> asUser = {});

}  // namespace veltra::test
