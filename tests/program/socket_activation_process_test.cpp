// The local server started the way the installed socket unit starts it: listening
// sockets passed by systemd's socket activation, the program served through them,
// the server ending after its idle stretch and started again by the next connection.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/app_server_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watched_process.h"

namespace veltra {
namespace {

constexpr const char* kSocketActivate = "/usr/bin/systemd-socket-activate";

// A listening loopback socket on a free port.
struct Listening {
    Listening() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        listen(fd, 16);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listening() { Close(); }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int fd = -1;
    int port = 0;
};

// A request for the newest period on a fresh connection: the reply's first bytes.
std::string AskNewest(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval patience{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string reply;
    const std::string request =
        "GET /newphase.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) > 0) {
        char chunk[512];
        ssize_t n;
        while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) reply.append(chunk, n);
    }
    close(fd);
    return reply;
}

class SocketActivation : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(access(kSocketActivate, X_OK), 0)
            << kSocketActivate << " is missing: scripts/install-deps.sh installs systemd";
        // The user's settings are never read.
        setenv("XDG_CONFIG_HOME", (work.Path() / "config").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    std::vector<std::string> ServerArgs(int main, int fallback) const {
        return {test::AppServerProcess::BinaryPath(),
                "--main-port",
                std::to_string(main),
                "--fallback-port",
                std::to_string(fallback),
                "--interval",
                "3600",
                "--idle-exit",
                "1"};
    }
    test::TempDir work;
};

TEST_F(SocketActivation, ServesTheProgramThroughPassedSocketsAndEndsWhenIdle) {
    // Two free ports, given up for systemd-socket-activate to bind.
    int ports[2];
    {
        Listening a, b;
        ports[0] = a.port;
        ports[1] = b.port;
    }
    std::vector<std::string> args = {kSocketActivate, "-l", "127.0.0.1:" + std::to_string(ports[0]),
                                     "-l", "127.0.0.1:" + std::to_string(ports[1])};
    const std::vector<std::string> server = ServerArgs(ports[0], ports[1]);
    args.insert(args.end(), server.begin(), server.end());
    test::Child manager = test::Spawn(args, work.Path().string(), test::Watch::kError,
                                      (work.Path() / "server.out").string());
    ASSERT_GE(test::WaitForText(manager, {"Listening on 127.0.0.1:" + std::to_string(ports[1])}), 0)
        << manager.text;

    // The program's first connection starts the server; the program gets its plan.
    test::Child program =
        test::Spawn({VELTRA_PROGRAM, "--headless", "--server",
                     "http://127.0.0.1:" + std::to_string(ports[0]) + "/appinit.php"},
                    work.Path().string(), test::Watch::kOutput);
    EXPECT_GE(test::WaitForText(program, {"计划：", "历史开奖："}), 0) << program.text;
    test::End(program);
    EXPECT_GE(test::WaitForText(manager, {"Execing"}), 0) << manager.text;

    // With the program gone the server ends by itself after its idle stretch, well.
    EXPECT_GE(test::WaitForText(manager, {"no connection for 1 s: ending"}), 0) << manager.text;
    int status = -1;
    ASSERT_EQ(waitpid(manager.pid, &status, 0), manager.pid);
    manager.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    test::End(manager);
}

// The test holds the listening sockets as systemd does for the socket unit, and starts
// the server (the sockets passed as fds 3 and 4, LISTEN_PID and LISTEN_FDS set) when a
// connection waits on one of them, as systemd does.
class Manager {
  public:
    // makeArgs: the server's command for the two ports the manager listens on.
    Manager(const std::function<std::vector<std::string>(int, int)>& makeArgs,
            std::filesystem::path log)
        : args(makeArgs(sockets[0].port, sockets[1].port)), log(std::move(log)) {}
    ~Manager() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits (at most 20 s) until a connection is waiting, then starts the server.
    bool StartOnDemand() {
        pollfd waiting[2] = {{sockets[0].fd, POLLIN, 0}, {sockets[1].fd, POLLIN, 0}};
        if (poll(waiting, 2, 20000) <= 0) return false;
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = {"LISTEN_FDS=2", "LISTEN_PID=" + std::string(16, ' '),
                                              "XDG_CONFIG_HOME=/nonexistent/veltra-test-settings"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("LISTEN_", 0) != 0 && variable.rfind("XDG_CONFIG_HOME=", 0) != 0) {
                variables.push_back(variable);
            }
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        char* pidText = envp[1] + std::strlen("LISTEN_PID=");
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls here: the descriptors, the pid's digits, exec.
            const int a = fcntl(sockets[0].fd, F_DUPFD, 10);
            const int b = fcntl(sockets[1].fd, F_DUPFD, 10);
            dup2(a, 3);
            dup2(b, 4);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            char digits[16];
            int n = 0;
            for (pid_t self = getpid(); self > 0; self /= 10) digits[n++] = '0' + self % 10;
            for (int i = 0; i < n; ++i) pidText[i] = digits[n - 1 - i];
            pidText[n] = '\0';
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out);
        if (pid > 0) pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        return pid > 0;
    }
    // Waits for the server's own end (at most 20 s); its exit status, or -1.
    int WaitForEnd() {
        pollfd ended{pidFd, POLLIN, 0};
        const bool done = pidFd >= 0 && poll(&ended, 1, 20000) == 1;
        if (pidFd >= 0) close(pidFd);
        pidFd = -1;
        if (!done) return -1;
        int status = 0;
        const bool reaped = waitpid(pid, &status, 0) == pid;
        pid = -1;
        return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Port(int i) const { return sockets[i].port; }

  private:
    Listening sockets[2];
    std::vector<std::string> args;
    std::filesystem::path log;
    pid_t pid = -1;
    int pidFd = -1;
};

TEST_F(SocketActivation, TheNextConnectionStartsTheEndedServerAgain) {
    const std::filesystem::path log = work.Path() / "server.log";
    Manager manager([this](int main, int fallback) { return ServerArgs(main, fallback); }, log);
    for (int round = 0; round < 2; ++round) {
        // A connection made while no server runs waits in the socket's queue; the
        // server started for it answers it, then ends again when left idle.
        std::string reply;
        std::thread client([&] { reply = AskNewest(manager.Port(round)); });
        ASSERT_TRUE(manager.StartOnDemand());
        client.join();
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << round << ": " << reply;
        EXPECT_EQ(manager.WaitForEnd(), 0) << test::FileBytes(log);
    }
    EXPECT_NE(test::FileBytes(log).find("no connection for 1 s: ending"), std::string::npos);
}

}  // namespace
}  // namespace veltra
