// The draw store across processes: an import killed mid-stream, two servers on one
// store, and two servers behind nginx with the shipped configuration.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "appserver/draw_store.h"
#include "base/civil_time.h"
#include "server/envelope_codec.h"
#include "tests/appserver/http_get.h"
#include "tests/appserver/wire_client.h"
#include "tests/support/app_server_process.h"
#include "tests/support/temp_dir.h"

namespace veltra::test {
namespace {

using Json = nlohmann::json;

// Posts the handshake form to path and pulls the key from the reply. It returns an empty string
// when no reply arrives.
std::string HandshakeKey(const std::string& base, const std::string& path) {
    const auto [host, port] = HostPort(base);
    httplib::Client client(host, port);
    const httplib::Result reply =
        client.Post(path.c_str(), HandshakeBody(), "application/x-www-form-urlencoded");
    return reply ? KeyOfHandshakeReply(reply->body) : "";
}

// Posts one keyed call and returns the raw reply body, or "<no reply>" when the request fails
// outright, so tests can compare it as text.
std::string CallWithKey(const std::string& base, const std::string& path, const std::string& key,
                        const std::string& funname, const std::vector<std::string>& params = {}) {
    const auto [host, port] = HostPort(base);
    httplib::Client client(host, port);
    const httplib::Result reply = client.Post(path.c_str(), CallBody(key, funname, params),
                                              "application/x-www-form-urlencoded");
    return reply ? reply->body : "<no reply>";
}

// The newest draw's text of a server, opened: "tag| |period| |time| |numbers| |seed| |...".
std::string NewestDrawText(const std::string& base) {
    // A fresh handshake on every call, so behind a balancer the key may come from either server.
    const std::string body =
        CallWithKey(base, "/draw.php", HandshakeKey(base, "/draw.php"), "newestdraw");
    const Json reply = Json::parse(body, nullptr, false);
    // Only errcode "0" counts as success; anything else is returned with a "<refused>" prefix so
    // the failing body shows in test output.
    if (!reply.is_object() || reply.value("errcode", "") != "0") return "<refused> " + body;
    // The data field is sealed text, opened with the same constant 4821 used for the init reply
    // below.
    const Json inner =
        Json::parse(OpenData(reply["data"].get<std::string>(), 4821), nullptr, false);
    return inner.is_object() ? inner.value("data", "") : "<unreadable>";
}

// Binds port 0 on loopback so the kernel picks a free port, reads that port back, and closes the
// socket, leaving the port for a process started later.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// CSV of `periods` draws of each of `days` days from 2016-01-01 + firstDay on (all in
// the past: a draw time to come is refused).
std::string CsvOfDays(int firstDay, int days, int periods = 82) {
    // Each row is compact date plus a three-digit period, all at 09:00 of that day, with dice from
    // p and day. Day 0, p 1 gives "20160101001,2016-01-01 09:00:00,212".
    std::string text = "period,time,numbers\n";
    for (int day = firstDay; day < firstDay + days; ++day) {
        const CivilTime date = CivilFromDays(DaysFromCivil(2016, 1, 1) + day);
        // The first ten characters of the formatted time are the date.
        const std::string drawTime = FormatDateTime(date).substr(0, 10) + " 09:00:00";
        for (int p = 1; p <= periods; ++p) {
            char row[64];
            std::snprintf(row, sizeof row, "%s%03d,%s,%d%d%d\n", CompactDate(date).c_str(), p,
                          drawTime.c_str(), 1 + p % 6, 1 + day % 6, 1 + (p + day) % 6);
            text += row;
        }
    }
    return text;
}

TEST(DrawStoreProcess, AWriterKilledMidImportLeavesEveryCommittedDraw) {
    TempDir dir;
    const std::string store = (dir.Path() / "draws.sqlite").string();
    std::vector<std::string> args = {AppServerProcess::BinaryPath(), "import", "--store", store};
    // Sources of five days each, long enough that the import is still at work when
    // it is killed, and most likely inside a transaction.
    constexpr int kSources = 300;
    // Five days of 82 periods is 410 rows, the count each "410 new" report line must show.
    constexpr int kRowsPerSource = 5 * 82;
    // Source s covers days 5s to 5s+4, so no two sources share a period and each stored source
    // adds exactly 410 rows.
    for (int source = 0; source < kSources; ++source) {
        args.push_back(
            dir.Write(std::string("s").append(std::to_string(source)).append(".csv"),
                      CsvOfDays(source * 5, 5)).string());
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // In the child, stdout goes to the pipe and stderr to /dev/null. Exit status 127 marks a
    // failed exec.
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(out[0]);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its copy of the write end so that read returns 0 once the child is gone.
    close(out[1]);
    // Kill it once it has reported a few sources: it is then in the middle of others.
    std::string reported;
    char buffer[4096];
    // Reads until five report lines have arrived or the pipe closes.
    while (std::count(reported.begin(), reported.end(), '\n') < 5) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        reported.append(buffer, static_cast<size_t>(n));
    }
    // SIGKILL gives the import no chance to finish or roll back its current transaction. Whatever
    // it had already written to the pipe is still drained.
    kill(pid, SIGKILL);
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // If the import finished before the kill, the test would prove nothing about an interrupted
    // write.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before the kill: " << reported;

    std::string error;
    std::optional<DrawStore> opened = DrawStore::Open(store, &error);
    ASSERT_TRUE(opened) << error;
    // The store must still open and pass its integrity check after the kill.
    EXPECT_EQ(opened->IntegrityCheck(), "ok");
    int committed = 0;
    std::istringstream lines(reported);
    for (std::string line; std::getline(lines, line);) {
        // Every line the import printed before dying reports a whole source stored as new.
        EXPECT_NE(line.find(": 410 new, 0 already stored, 0 refused"), std::string::npos) << line;
        ++committed;
    }
    ASSERT_GE(committed, 5);
    // Every source reported is there whole; a source is stored whole or not at all.
    const int64_t stored = opened->Count().value_or(-1);
    // At least the reported sources are stored, only whole multiples of 410 rows, and never all
    // 300 sources.
    EXPECT_GE(stored, committed * kRowsPerSource);
    EXPECT_EQ(stored % kRowsPerSource, 0);
    EXPECT_LT(stored, kSources * kRowsPerSource);
    // The days of the reported sources each hold all 82 periods.
    for (int day = 0; day < committed * 5; ++day) {
        const CivilTime date = CivilFromDays(DaysFromCivil(2016, 1, 1) + day);
        EXPECT_EQ(opened->OnDate(date)->size(), 82u) << day;
    }
}

// A lottery-result service answering one fixed body.
class FixedFeed {
  public:
    // The parameter shadows the member, and the lambda captures only this, so it must name
    // this->body. Each request bumps the counter under the mutex and wakes any waiter.
    explicit FixedFeed(std::string body) : body(std::move(body)) {
        server.Get("/draws", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(this->body, "application/json");
            std::lock_guard<std::mutex> lock(mutex);
            ++requests;
            asked.notify_all();
        });
        // The port is bound before the listening thread starts, so Url is usable as soon as the
        // constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~FixedFeed() {
        // stop makes listen_after_bind return, so the join does not block forever.
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/draws"; }
    // True once asked n times (waits 20 s at most).
    bool WaitForRequests(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate form survives spurious wake-ups; the result is false if 20 seconds pass
        // first.
        return asked.wait_for(lock, std::chrono::seconds(20), [&] { return requests >= n; });
    }

  private:
    std::string body;
    std::mutex mutex;
    std::condition_variable asked;
    int requests = 0;
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

TEST(DrawStoreProcess, TwoServersOnOneStoreServeEachOthersDrawsAndKeys) {
    TempDir dir;
    const std::string store = (dir.Path() / "draws.sqlite").string();
    const std::string secret = dir.Write("secret", "shared secret of both\n").string();
    std::string output;
    ASSERT_EQ(AppServerProcess::RunToEnd(
                  {"import", "--store", store,
                   dir.Write("day.csv", "期号,开奖时间,开奖号码\n"
                                        "20261211001,2026-12-11 08:30:00,1 2 3\n")
                       .string()},
                  &output),
              0)
        << output;
    // The import file uses Chinese column names and space-separated dice, which the server later
    // serves comma-separated.
    const FixedFeed feed(
        "{\"data\":[{\"expect\":\"20261211002\",\"opencode\":\"4,5,6\",\"opentime\":"
        "\"2026-12-11 08:40:00\"}]}");
    // The reader has no feed, so any new draw it serves can only come from the shared store.
    AppServerProcess reader({"--store", store, "--secret-file", secret});
    ASSERT_TRUE(reader.Running()) << reader.Error();
    EXPECT_EQ(Get(reader.MainBase(), "/newphase.php"), "20261211001");
    // The seed the servers report for the imported draw is expected to be this fixed constant.
    const std::string seed1 = std::to_string(0x14621784);
    const std::string newest = NewestDrawText(reader.MainBase());
    // rfind at position 0 is a starts-with test on the opened draw text.
    EXPECT_EQ(newest.rfind("jlk3| |20261211001| |2026-12-11 08:30:00| |1,2,3| |" + seed1 + "| |", 0),
              0u)
        << newest;

    // The writer stores the feed's draw on its first poll; the reader, untouched,
    // serves it within a second of the writer.
    AppServerProcess writer(
        {"--store", store, "--secret-file", secret, "--feed", feed.Url(), "--feed-interval", "1"});
    ASSERT_TRUE(writer.Running()) << writer.Error();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Get(writer.MainBase(), "/newphase.php") != "20261211002" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(Get(writer.MainBase(), "/newphase.php"), "20261211002");
    // The reader gets only one second to show the draw the writer stored.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (Get(reader.MainBase(), "/newphase.php") != "20261211002" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(Get(reader.MainBase(), "/newphase.php"), "20261211002");

    // A key one server issued opens calls on the other.
    const std::string key = HandshakeKey(writer.MainBase(), "/draw.php");
    ASSERT_FALSE(key.empty());
    const Json answer = Json::parse(CallWithKey(reader.MainBase(), "/draw.php", key,
                                                "select_draw", {"", "5"}),
                                    nullptr, false);
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer.value("errcode", ""), "0") << answer.dump();
    const std::string list = Json::parse(answer.value("data", "{}")).value("data", "");
    // The list is newest first, with fields joined by "|+|" and rows by "\r\n", so the feed's draw
    // leads and the imported one follows.
    EXPECT_EQ(list.substr(0, 23), "jlk3|+|20261211002|+|20");
    EXPECT_NE(list.find("\r\njlk3|+|20261211001|+|2026-12-11 08:30:00|+|1,2,3|+|" + seed1),
              std::string::npos)
        << list;
}

TEST(DrawStoreProcess, KeepsServingWhateverTheFeedAnswers) {
    TempDir dir;
    FixedFeed feed("<html>service unavailable</html>");
    AppServerProcess server({"--store", (dir.Path() / "s.sqlite").string(), "--feed", feed.Url(),
                             "--feed-interval", "1"});
    ASSERT_TRUE(server.Running()) << server.Error();
    // Two requests prove the server survived at least one unreadable feed reply and polled again.
    ASSERT_TRUE(feed.WaitForRequests(2));
    EXPECT_EQ(Get(server.MainBase(), "/newphase.php"), "");
    // With an empty store the newest draw's fields are all empty, yet the reply still opens.
    EXPECT_EQ(NewestDrawText(server.MainBase()).substr(0, 26), "jlk3| || || || || |jlk3| |");
    EXPECT_EQ(server.Stop(), 0);
}

// The timetable "09:00,1200,40" means 40 draws 1200 s apart from 09:00, so the last falls at 09:00
// + 39 × 20 min = 22:00. The page must state that, and never the ten-minute wording of the default
// schedule.
TEST(DrawStoreProcess, AdvertDescribesTheScheduleInForce) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* schedule;
    };
    const Case cases[] = {
        {{"--interval", "20"}, "演示模式：每 20 秒开奖一次，每天 82 期。"},
        {{"--store", (dir.Path() / "s.sqlite").string(), "--timetable", "09:00,1200,40"},
         "每天 40 期，09:00 至 22:00 每 20 分钟开奖一次（北京时间）。"},
    };
    for (const Case& c : cases) {
        AppServerProcess server(c.args);
        ASSERT_TRUE(server.Running()) << server.Error();
        const std::string page = Get(server.MainBase(), "/advert.html");
        EXPECT_NE(page.find(c.schedule), std::string::npos) << page;
        EXPECT_EQ(page.find("每 10 分钟"), std::string::npos) << page;
    }
}

TEST(DrawStoreProcess, StartsOnlyOnADrawStore) {
    TempDir dir;
    const std::string notes = dir.Write("notes.txt", "not a store\n").string();
    const std::string emptySecret = dir.Write("secret", "\n").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* output;
    };
    // Each case pairs arguments with the exit status and message expected: 1 for a bad store or
    // secret at start-up, 2 for an unknown option or an import onto a non-store.
    const Case cases[] = {
        {{"--main-port", "0", "--fallback-port", "0", "--store", notes}, 1,
         "notes.txt: not a draw store"},
        {{"--main-port", "0", "--fallback-port", "0", "--secret-file", emptySecret}, 1,
         "the first line, the secret, is empty"},
        {{"--main-port", "0", "--fallback-port", "0", "--secret-file", notes + ".none"}, 1,
         "cannot read the secret file"},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"import", "--store", notes, notes}, 2, "notes.txt: not a draw store"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(AppServerProcess::RunToEnd(c.args, &output), c.status) << c.output;
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
    // Rejecting the notes file must leave its contents untouched.
    std::ifstream file(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "not a store\n");
}

// The shipped nginx configuration, its addresses made the test's.
std::string NginxConfig(const std::vector<std::pair<std::string, std::string>>& replacements) {
    // The path is built from the source directory so the test reads the configuration that ships.
    std::ifstream file(std::string(VELTRA_SOURCE_DIR) + "/appserver/deploy/nginx-appserver.conf");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    for (const auto& [from, to] : replacements) {
        // Searching again from just past the inserted text replaces every occurrence without
        // rescanning the replacement.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            at += to.size();
        }
    }
    return text;
}

TEST(DrawStoreProcess, TwoServersBehindNginxAnswerAsOne) {
    // Looks for an nginx binary in the usual places; the test is skipped when none is executable.
    const std::string nginx = [] {
        for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"}) {
            if (access(path, X_OK) == 0) return std::string(path);
        }
        return std::string();
    }();
    if (nginx.empty()) GTEST_SKIP() << "nginx is not installed";
    TempDir dir;
    const std::string store = (dir.Path() / "draws.sqlite").string();
    const std::string secret = dir.Write("secret", "behind nginx\n").string();
    std::string output;
    // Imports ten periods of 2016-01-04 (day 3), so the newest draw is 20160104010.
    ASSERT_EQ(AppServerProcess::RunToEnd(
                  {"import", "--store", store, dir.Write("d.csv", CsvOfDays(3, 1, 10)).string()},
                  &output),
              0)
        << output;
    // These become nginx's own main and fallback listen ports. Both servers are told the main one
    // as their public URL.
    const int mainPort = FreePort();
    const int fallbackPort = FreePort();
    const std::string publicUrl = "http://127.0.0.1:" + std::to_string(mainPort);
    AppServerProcess a({"--store", store, "--secret-file", secret, "--public-url", publicUrl});
    AppServerProcess b({"--store", store, "--secret-file", secret, "--public-url", publicUrl});
    ASSERT_TRUE(a.Running() && b.Running()) << a.Error() << b.Error();
    const auto port = [](const std::string& base) { return std::to_string(HostPort(base).second); };
    const std::string d = dir.Path().string();
    const std::string conf = d + "/nginx.conf";
    // A minimal top-level config runs nginx in the foreground with one worker, keeping pid, logs
    // and temp paths in the test directory. The shipped server blocks are spliced inside http.
    std::ofstream(conf) << "daemon off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
                        << "error_log " << d << "/error.log;\nevents {}\nhttp {\n"
                        << "access_log off;\nclient_body_temp_path " << d << "/body;\n"
                        << "proxy_temp_path " << d << "/proxy;\nfastcgi_temp_path " << d
                        << "/fcgi;\nuwsgi_temp_path " << d << "/uwsgi;\nscgi_temp_path " << d
                        << "/scgi;\n"
                        << NginxConfig({{"127.0.0.1:19301", "127.0.0.1:" + port(a.MainBase())},
                                        {"127.0.0.1:19302", "127.0.0.1:" + port(b.MainBase())},
                                        {"127.0.0.1:19201", "127.0.0.1:" + port(a.FallbackBase())},
                                        {"127.0.0.1:19202", "127.0.0.1:" + port(b.FallbackBase())},
                                        {"127.0.0.1:19300", "127.0.0.1:" + std::to_string(mainPort)},
                                        {"127.0.0.1:19200",
                                         "127.0.0.1:" + std::to_string(fallbackPort)}})
                        << "}\n";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(nginx.c_str(), nginx.c_str(), "-p", d.c_str(), "-c", conf.c_str(), nullptr);
        _exit(127);
    }
    // Waits up to ten seconds for nginx to begin answering on the public address.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Get(publicUrl, "/newphase.php") == "<no reply>" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Initialisation through the fallback address hands out nginx's; then handshakes
    // and calls through nginx, taken by either server in turn, all succeed.
    const std::string fallback = "http://127.0.0.1:" + std::to_string(fallbackPort);
    const std::string initKey = HandshakeKey(fallback, "/");
    const Json init = Json::parse(CallWithKey(fallback, "/", initKey, "init"), nullptr, false);
    ASSERT_TRUE(init.is_object()) << "nginx: " << Get(publicUrl, "/newphase.php");
    const Json info = Json::parse(OpenData(init.value("data", ""), 4821), nullptr, false);
    // The draw URL handed out must be nginx's public address, not the answering server's own port.
    EXPECT_EQ(info.value("drawurl", ""), publicUrl + "/draw.php");
    // Six calls through nginx, each with a fresh handshake, must all see the same newest period
    // whichever server takes them.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(NewestDrawText(publicUrl).substr(0, 18), "jlk3| |20160104010") << i;
    }
    // Stops nginx and reaps it so no stray process outlives the test.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace veltra::test
