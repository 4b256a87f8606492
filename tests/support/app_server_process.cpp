// Spawns the server without a shell, reads its announcement through a pipe and waits
// for its end through a process file descriptor, so nothing here sleeps or polls.
#include "tests/support/app_server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

// environ is the parent's environment, which Spawn copies for the child minus any XDG_CONFIG_HOME
// entry.
extern char** environ;

namespace veltra::test {
namespace {

// The start timeout bounds waiting for the announcement line, and in RunToEnd for all output. The
// stop timeout bounds waiting after a signal.
constexpr int kStartTimeoutMs = 20000;
constexpr int kStopTimeoutMs = 10000;

// On failure, pid is −1 and error is set. Otherwise outFd is the read end of the child's output
// pipe. pidFd is −1 if pidfd_open failed, and waits then fall back to a blocking waitpid.
struct Spawned {
    pid_t pid = -1;
    int pidFd = -1;
    int outFd = -1;
    std::string error;
};

// Starts path with args; its stdout (and stderr when mergeStderr) goes into a pipe.
Spawned Spawn(const std::string& path, const std::vector<std::string>& args, bool mergeStderr) {
    Spawned result;
    int fds[2];
    // Both ends are close-on-exec. The dup2 onto stdout and stderr creates descriptors without the
    // flag, while the original ends close at exec, so the child keeps only its redirected outputs.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.error = std::string("pipe: ") + strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (mergeStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers. The strings stay alive in path and args until the
    // call returns.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The child starts with default signal handling, whatever the test runner set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // An empty mask keeps the signal sent by Terminate from being blocked in the child.
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // The user's settings file is never read: the server looks for its settings in
    // a folder that does not exist.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) != 0) variables.emplace_back(*entry);
    }
    variables.emplace_back("XDG_CONFIG_HOME=/nonexistent/veltra-test-settings");
    std::vector<char*> envp;
    // envp points into the strings owned by variables, so variables must outlive the posix_spawn
    // call.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const int rc =
        posix_spawn(&result.pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so the pipe reports end of file once the child's outputs
    // close. Without this, reading to the end would always run into the timeout.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        result.pid = -1;
        result.error = "cannot start " + path + ": " + strerror(rc);
        return result;
    }
    result.outFd = fds[0];
    // The pidfd becomes readable when the process ends, which lets WaitForEnd bound its wait with
    // poll.
    result.pidFd = static_cast<int>(syscall(SYS_pidfd_open, result.pid, 0));
    return result;
}

int ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

// Reads from fd until a line is complete (when untilLine) or the pipe ends, within
// timeoutMs. False on timeout.
bool ReadOutput(int fd, bool untilLine, int timeoutMs, std::string* text) {
    const auto start = std::chrono::steady_clock::now();
    char buffer[4096];
    // With untilLine, the loop stops once any newline is buffered, and text may hold more than
    // that line. Otherwise it reads until end of file. End of file before a line counts as failure
    // when a line was wanted.
    while (!(untilLine && text->find('\n') != std::string::npos)) {
        // The remaining time is recomputed on every pass, so interrupted calls and many small
        // reads never extend the total wait.
        const int left = timeoutMs - ElapsedMs(start);
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return !untilLine;
        text->append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// Waits for the process to end within timeoutMs; returns its status as Stop() does,
// or -2 on timeout.
int WaitForEnd(pid_t pid, int pidFd, int timeoutMs) {
    // Without a pidfd there is no time limit, and waitpid blocks until the child ends. Terminate
    // relies on this after SIGKILL.
    if (pidFd >= 0) {
        pollfd pfd{pidFd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&pfd, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) return -2;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A death by signal maps to 128 plus the signal number, so SIGTERM (15) gives 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Ends the process: the given signal first, SIGKILL when it does not end in time.
int Terminate(pid_t pid, int pidFd, int signal) {
    kill(pid, signal);
    int status = WaitForEnd(pid, pidFd, kStopTimeoutMs);
    // A process that has to be killed is reaped and reported as −1, not as 128 plus SIGKILL.
    if (status == -2) {
        kill(pid, SIGKILL);
        WaitForEnd(pid, -1, 0);
        status = -1;
    }
    return status;
}

// The "ADDR:PORT" part of an http URL, without a path.
std::string BaseOf(const std::string& url) {
    const size_t slash = url.find('/', std::strlen("http://"));
    return slash == std::string::npos ? url : url.substr(0, slash);
}

}  // namespace

AppServerProcess::AppServerProcess(const std::vector<std::string>& extraArgs) {
    // Port 0 for both listeners lets the server choose free ports, which it reports on its first
    // output line.
    std::vector<std::string> args = {"--main-port", "0", "--fallback-port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    Spawned spawned = Spawn(BinaryPath(), args, false);
    if (spawned.pid < 0) {
        error = spawned.error;
        return;
    }
    pid = spawned.pid;
    pidFd = spawned.pidFd;
    outFd = spawned.outFd;

    std::string line;
    // On any failure from here on, error is set and running stays false. pid stays set, so the
    // destructor still stops the child.
    if (!ReadOutput(outFd, true, kStartTimeoutMs, &line)) {
        error = "the server announced no addresses: \"" + line + "\"";
        return;
    }
    // The newline must be present, because ReadOutput returned true with untilLine set. Everything
    // after the first line is dropped.
    line.resize(line.find('\n'));
    const std::string mainTag = "listening main=";
    const std::string fallbackTag = " fallback=";
    const size_t fallbackAt = line.find(fallbackTag);
    // The line must start with "listening main=" and contain " fallback=". The main URL is the
    // text between the two tags, and the fallback URL is the rest of the line.
    if (line.rfind(mainTag, 0) != 0 || fallbackAt == std::string::npos) {
        error = "unexpected first line: \"" + line + "\"";
        return;
    }
    mainUrl = line.substr(mainTag.size(), fallbackAt - mainTag.size());
    fallbackUrl = line.substr(fallbackAt + fallbackTag.size());
    running = true;
}

AppServerProcess::~AppServerProcess() {
    if (pid > 0) Stop();
}

std::string AppServerProcess::MainBase() const {
    return BaseOf(mainUrl);
}
std::string AppServerProcess::FallbackBase() const {
    return BaseOf(fallbackUrl);
}

// After the first call pid is −1, so later calls and the destructor return −1 without signalling
// again.
int AppServerProcess::Stop(int signal) {
    if (pid <= 0) return -1;
    const int status = Terminate(pid, pidFd, signal);
    if (pidFd >= 0) close(pidFd);
    if (outFd >= 0) close(outFd);
    pid = -1;
    pidFd = -1;
    outFd = -1;
    running = false;
    return status;
}

std::string AppServerProcess::BinaryPath() {
    // A non-empty VELTRA_APPSERVER variable takes precedence over the built-in
    // VELTRA_APPSERVER_BINARY path.
    const char* path = getenv("VELTRA_APPSERVER");
    if (path != nullptr && *path != '\0') return path;
    return VELTRA_APPSERVER_BINARY;
}

int AppServerProcess::RunToEnd(const std::vector<std::string>& args, std::string* output) {
    // stderr is merged into the same pipe. Output is read until end of file within the start
    // timeout, and then the exit is awaited. If either step times out, the child is killed and −1
    // is returned. output receives whatever was read, or the spawn error text.
    Spawned spawned = Spawn(BinaryPath(), args, true);
    if (spawned.pid < 0) {
        if (output != nullptr) *output = spawned.error;
        return -1;
    }
    std::string text;
    int status = -2;
    if (ReadOutput(spawned.outFd, false, kStartTimeoutMs, &text)) {
        status = WaitForEnd(spawned.pid, spawned.pidFd, kStopTimeoutMs);
    }
    if (status == -2) {
        kill(spawned.pid, SIGKILL);
        WaitForEnd(spawned.pid, -1, 0);
        status = -1;
    }
    close(spawned.outFd);
    if (spawned.pidFd >= 0) close(spawned.pidFd);
    if (output != nullptr) *output = text;
    return status;
}

}  // namespace veltra::test
