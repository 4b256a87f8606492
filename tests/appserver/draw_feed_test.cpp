/*
 * Drives DrawFeed against a local HTTP server whose replies the test sets, with a ManualClock and
 * a temporary draw store. PollOnce fetches the feed's address, stores new periods and returns
 * their count with the set of failures. Reports go to a callback, which the tests collect as
 * lines. The tests cover storing and back-filling, each kind of failure being reported once until
 * the feed answers again, Stop during a hanging request, an address with no listener, and replies
 * cut off at the size limit.
 */
#include "appserver/draw_feed.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/hostile_http_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// A lottery-result service on a free loopback port whose next answer the test sets:
// a body, a status, or a hang until the test ends.
class FeedServer {
  public:
    FeedServer() {
        // Each request is counted and announced before the hang check, so WaitForRequests also
        // sees a request that is still hanging. The wait releases the mutex while hanging, and the
        // handler returns once Answer clears hang.
        server.Get("/draws", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock<std::mutex> lock(mutex);
            ++requests;
            arrived.notify_all();
            if (hang) {
                released.wait(lock, [this] { return !hang; });
                return;
            }
            response.status = status;
            response.set_content(body, "application/json");
        });
        // The port is taken before the listening thread starts, so Url is correct as soon as the
        // constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~FeedServer() {
        // Clearing hang first lets any handler still waiting return before the server is stopped
        // and its thread joined.
        Answer(200, "");
        server.stop();
        thread.join();
    }
    void Answer(int newStatus, std::string newBody, bool newHang = false) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            status = newStatus;
            body = std::move(newBody);
            hang = newHang;
        }
        // Notified after the lock is dropped; waiting handlers recheck hang under the mutex.
        released.notify_all();
    }
    // Waits until the server has been asked n times.
    void WaitForRequests(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait(lock, [&] { return requests >= n; });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/draws"; }

  private:
    httplib::Server server;
    std::mutex mutex;
    std::condition_variable released;
    std::condition_variable arrived;
    int requests = 0;
    int status = 200;
    std::string body;
    bool hang = false;
    int port = 0;
    std::thread thread;
};

// Turns pairs of period and numbers into a feed reply, in the order given. The draw time is the
// period's date at 09:00:00, so 20261211001 gives 2026-12-11 09:00:00. A trailing unpaired entry
// is ignored, and rows is always 3 whatever the count.
std::string Reply(const std::vector<std::string>& periodsAndCodes) {
    std::string data;
    for (size_t i = 0; i + 1 < periodsAndCodes.size(); i += 2) {
        const std::string& p = periodsAndCodes[i];
        if (!data.empty()) data += ",";
        data += "{\"expect\":\"" + p + "\",\"opencode\":\"" + periodsAndCodes[i + 1] +
                "\",\"opentime\":\"" + p.substr(0, 4) + "-" + p.substr(4, 2) + "-" +
                p.substr(6, 2) + " 09:00:00\"}";
    }
    return "{\"rows\":3,\"data\":[" + data + "]}";
}

struct FeedFixture {
    // Two handles are opened on one file: writer is moved into the feed, and reader stays so the
    // tests can see what the feed stored.
    FeedFixture() {
        clock.now = 1797091200;  // 2026-12-13 00:00:00 in Beijing
        std::string error;
        std::optional<DrawStore> writer = DrawStore::Open(path, &error);
        std::optional<DrawStore> opened = DrawStore::Open(path, &error);
        EXPECT_TRUE(writer && opened) << error;
        reader.emplace(std::move(*opened));
        HttpTransport::Limits limits;
        limits.totalTimeoutMs = 300;  // a hang ends soon
        feed = std::make_unique<DrawFeed>(
            server.Url(), std::move(*writer), DrawTimetable(), clock,
            [this](const std::string& line) { reports.push_back(line); }, limits);
    }
    // The feed goes first, while the server, clock and report list it uses still exist.
    ~FeedFixture() { feed.reset(); }

    test::TempDir dir;
    std::string path = (dir.Path() / "draws.sqlite").string();
    FeedServer server;
    test::ManualClock clock;
    std::vector<std::string> reports;
    std::optional<DrawStore> reader;
    std::unique_ptr<DrawFeed> feed;
};

TEST(DrawFeed, StoresNewDrawsAndFillsInThoseItMissed) {
    FeedFixture f;
    f.server.Answer(200, Reply({"20261211001", "1,2,3"}));
    // The one draw time lies two days before the clock, so it is taken. The second, identical poll
    // finds it stored and adds nothing.
    EXPECT_EQ(f.feed->PollOnce().newDraws, 1);
    EXPECT_EQ(f.feed->PollOnce().newDraws, 0);
    // Three periods later the reply lists several: the missed ones are stored too.
    f.server.Answer(200, Reply({"20261211004", "4,4,4", "20261211003", "3,3,3", "20261211002",
                                "2,2,2", "20261211001", "1,2,3"}));
    // Periods 002 to 004 are new and 001 is already stored, so three are counted though four are
    // offered.
    const DrawFeed::PollResult result = f.feed->PollOnce();
    EXPECT_EQ(result.newDraws, 3);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(f.reader->Count(), 4);
    EXPECT_EQ(f.reader->Recent(1)->front().numbers, "4,4,4");
    EXPECT_TRUE(f.reports.empty()) << f.reports.front();
}

// A reply's texts reach the operator's terminal only without their control characters:
// no escape sequence retitles the window or clears the screen.
TEST(DrawFeed, ReportsRefusedRecordsWithoutControlCharacters) {
    FeedFixture f;
    f.server.Answer(200, R"({"data":[{"expect":"\u001b]0;owned\u0007\n","opencode":"1,2,3",)"
                         R"("opentime":"2026-12-11 08:30:00"}]})");
    f.feed->PollOnce();
    ASSERT_EQ(f.reports.size(), 1u);
    // Whatever each control character becomes, no escape, bell or line feed may remain in the line
    // handed to the callback.
    EXPECT_EQ(f.reports[0].find_first_of("\x1b\x07\n"), std::string::npos) << f.reports[0];
    EXPECT_NE(f.reports[0].find("record 1 refused: the period \"]0;owned \""), std::string::npos)
        << f.reports[0];
}

TEST(DrawFeed, ReportsEachKindOfFailureOnceAndKeepsPolling) {
    FeedFixture f;
    f.server.Answer(200, Reply({"20261211005", "5,5,5"}));
    // Period 20261211005 with 5,5,5 is the newest stored draw that every case is compared against.
    ASSERT_EQ(f.feed->PollOnce().newDraws, 1);
    using Failure = DrawFeed::Failure;
    struct Case {
        int status;
        std::string body;
        bool hang;
        Failure failure;
        const char* report;
    };
    // Backwards offers 003 below the stored 005. 9,9,9 has faces above 6. 20261213001 at 09:00 is
    // nine hours after the clock's midnight, beyond the 300 s allowed. Conflict offers the stored
    // period with other numbers. The timeout case hangs past the fixture's 300 ms limit.
    const Case cases[] = {
        {200, "<html>busy</html>", false, Failure::kNotJson, "not JSON"},
        {503, "", false, Failure::kHttpStatus, "HTTP status 503"},
        {200, "", true, Failure::kTimeout, "no whole reply within 300 ms"},
        {200, Reply({"20261211003", "3,3,3"}), false, Failure::kBackwards,
         "the newest period offered, 20261211003, is older than the newest stored, 20261211005"},
        {200, Reply({"20261211006", "9,9,9"}), false, Failure::kRefused,
         "record 1 refused: the numbers \"9,9,9\" are not three faces"},
        {200, Reply({"20261213001", "1,1,1"}), false, Failure::kRefused,
         "record 1 refused: the draw time 2026-12-13 09:00:00 is more than 300 seconds after "
         "the clock's 2026-12-13 00:00:00"},
        {200, Reply({"20261211005", "1,1,1"}), false, Failure::kConflict,
         "period 20261211005 offered as 1,1,1, stored as 5,5,5"},
    };
    for (const Case& c : cases) {
        f.reports.clear();
        f.server.Answer(c.status, c.body, c.hang);
        // The second poll fails the same way and yields the same set, but adds no report line.
        for (int poll = 0; poll < 2; ++poll) {
            const DrawFeed::PollResult result = f.feed->PollOnce();
            EXPECT_EQ(result.failures, std::set<Failure>{c.failure}) << c.report;
        }
        // Two polls, one line.
        ASSERT_EQ(f.reports.size(), 1u) << c.report;
        EXPECT_NE(f.reports[0].find(c.report), std::string::npos) << f.reports[0];
        EXPECT_EQ(f.reports[0].rfind("feed " + f.server.Url() + ": ", 0), 0u) << f.reports[0];
        // A good reply ends the failure with one more line, so the next case starts from a feed
        // that is answering.
        f.server.Answer(200, Reply({"20261211005", "5,5,5"}));
        f.feed->PollOnce();
        EXPECT_EQ(f.reports.back(), "feed " + f.server.Url() + ": answering again");
    }
    // Backwards is reported, but the older periods it brings are valid draws: stored.
    EXPECT_EQ(f.reader->Count(), 2);
    EXPECT_EQ(f.reader->Recent(1)->front().numbers, "5,5,5");
}

TEST(DrawFeed, StopBreaksOffAPollThatHangs) {
    test::TempDir dir;
    std::string error;
    std::optional<DrawStore> store = DrawStore::Open((dir.Path() / "s.sqlite").string(), &error);
    ASSERT_TRUE(store) << error;
    FeedServer server;
    server.Answer(200, "", true);
    test::ManualClock clock;
    std::vector<std::string> reports;
    DrawFeed feed(server.Url(), std::move(*store), DrawTimetable(), clock,
                  [&](const std::string& line) { reports.push_back(line); });
    // Waiting for the first request ensures that Stop comes while that request hangs on the
    // server.
    feed.Start(std::chrono::seconds(20));
    server.WaitForRequests(1);
    // The poll waits on its 20 s timeout; stopping must not.
    const auto start = std::chrono::steady_clock::now();
    feed.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Breaking off the hung poll is not reported as a failure.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST(DrawFeed, ReportsAnAddressNothingAnswersAt) {
    test::TempDir dir;
    std::string error;
    std::optional<DrawStore> store = DrawStore::Open((dir.Path() / "s.sqlite").string(), &error);
    ASSERT_TRUE(store) << error;
    // A port just bound and closed again: nothing listens there.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // getsockname reads back the port the system chose for port 0.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    const int port = ntohs(address.sin_port);
    test::ManualClock clock;
    std::vector<std::string> reports;
    DrawFeed feed("http://127.0.0.1:" + std::to_string(port) + "/", std::move(*store),
                  DrawTimetable(), clock,
                  [&](const std::string& line) { reports.push_back(line); });
    EXPECT_EQ(feed.PollOnce().failures,
              std::set<DrawFeed::Failure>{DrawFeed::Failure::kUnreachable});
    feed.PollOnce();
    ASSERT_EQ(reports.size(), 1u);
    // Only "onnect" is searched, so both Connect and connect match in the transport's message.
    EXPECT_NE(reports[0].find("onnect"), std::string::npos) << reports[0];
}

// An endless reply and a small compressed one that decodes past the limit end the poll
// as too large, with the limit named.
TEST(DrawFeed, EndsAReplyAtItsLimitAfterDecoding) {
    // Both paths share the 1 MiB limit, and each pass opens a fresh store on the same file.
    test::HostileHttpServer server;
    test::TempDir dir;
    std::string error;
    test::ManualClock clock;
    HttpTransport::Limits limits;
    limits.maxReplyBytes = 1024 * 1024;
    for (const char* path : {"/endless", "/gzip"}) {
        SCOPED_TRACE(path);
        std::vector<std::string> reports;
        std::optional<DrawStore> writer =
            DrawStore::Open((dir.Path() / "draws.sqlite").string(), &error);
        ASSERT_TRUE(writer) << error;
        DrawFeed feed(
            server.Url(path), std::move(*writer), DrawTimetable(), clock,
            [&](const std::string& line) { reports.push_back(line); }, limits);
        const DrawFeed::PollResult result = feed.PollOnce();
        // Only kTooLarge is expected, so a cut-off reply must not also count as not JSON.
        EXPECT_EQ(result.failures, std::set{DrawFeed::Failure::kTooLarge});
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("larger than 1048576 bytes"), std::string::npos) << reports[0];
    }
}

}  // namespace
}  // namespace veltra
