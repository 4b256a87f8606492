// A program started with one of its output streams on a pipe, for the start-up
// figures and the process tests: wait for texts on it or for its end (monotonic clock).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace veltra::test {

inline int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

enum class Watch { kOutput, kError };

struct Child {
    pid_t pid = -1;
    int pipe = -1;        // the watched stream
    int64_t started = 0;  // just before the exec
    std::string text;     // what was read from the pipe so far
    double cpuMs = 0;     // user and system time, once WaitForExit has reaped it
};

// Starts args[0] with args in directory, the watched stream on a pipe and the other
// one written to otherFile; standard input is empty.
inline Child Spawn(const std::vector<std::string>& args, const std::string& directory, Watch watch,
                   const std::string& otherFile = "/dev/null") {
    Child child;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int watched = watch == Watch::kOutput ? STDOUT_FILENO : STDERR_FILENO;
    const int other = watch == Watch::kOutput ? STDERR_FILENO : STDOUT_FILENO;
    posix_spawn_file_actions_adddup2(&actions, fds[1], watched);
    posix_spawn_file_actions_addopen(&actions, other, otherFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    child.started = MonotonicNs();
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.pipe = fds[0];
    return child;
}

// Reads the pipe until every needle has appeared (at most 30 s): the time of the read
// that completed them, or -1 (end of the stream, or the time is up).
inline int64_t WaitForText(Child& child, const std::vector<std::string>& needles) {
    const int64_t deadline = MonotonicNs() + 30'000'000'000LL;
    for (;;) {
        const bool all = std::all_of(needles.begin(), needles.end(), [&](const std::string& n) {
            return child.text.find(n) != std::string::npos;
        });
        if (all) return MonotonicNs();
        const int64_t left = (deadline - MonotonicNs()) / 1'000'000;
        pollfd p{child.pipe, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return -1;
        char buffer[4096];
        const ssize_t n = read(child.pipe, buffer, sizeof buffer);
        if (n <= 0) return -1;
        child.text.append(buffer, static_cast<size_t>(n));
    }
}

// Waits for the program to end by itself: the time it was reaped, or -1.
inline int64_t WaitForExit(Child& child) {
    if (child.pid <= 0) return -1;
    int status = 0;
    rusage usage{};
    const pid_t reaped = wait4(child.pid, &status, 0, &usage);
    const int64_t ended = MonotonicNs();
    child.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    child.pid = -1;
    if (child.pipe >= 0) close(child.pipe);
    child.pipe = -1;
    return reaped > 0 ? ended : -1;
}

// Ends the program (SIGTERM) and reaps it.
inline void End(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        waitpid(child.pid, nullptr, 0);
    }
    if (child.pipe >= 0) close(child.pipe);
    child = {};
}

// The paths of the shared objects the process has mapped.
inline std::set<std::string> MappedLibraries(pid_t pid) {
    std::set<std::string> libraries;
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find('/');
        if (at == std::string::npos) continue;
        const std::string path = line.substr(at);
        if (path.find(".so") != std::string::npos) libraries.insert(path);
    }
    return libraries;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace veltra::test
