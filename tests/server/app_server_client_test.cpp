/*
 * Drives AppServerClient against two in-process fake servers: one answers the encrypted "init"
 * call, and the other serves as the data channel whose addresses that init reply hands out. The
 * fixture builds the client from a JSON service, an HTTP transport, a manual clock and a hook that
 * counts the gaps between init attempts. The tests check what Init reads and replaces, how many
 * attempts it makes, and what it keeps when it fails or is interrupted. They also check how each
 * data call (newestdraw, select_draw, select_draw_date, getInit, getforecast and the plain
 * newest-period fetch) sends token and parameters, splits replies and reports failures through
 * LastError or DataReply.
 */
#include "server/app_server_client.h"

#include <gtest/gtest.h>

#include <csignal>
#include <nlohmann/json.hpp>

#include "tests/server/fake_app_server.h"
#include "tests/server/raw_http_listener.h"
#include "tests/support/manual_clock.h"

namespace veltra {
namespace {

using test::FakeAppServer;

// Builds an init payload whose addresses all point at the given server; "extra" is a member
// AppInfo has no field for, and advert2 is deliberately empty.
nlohmann::json InitPayload(const FakeAppServer& data, const std::string& version = "1.41") {
    return {{"drawurl", data.Url("/draw.php")},
            {"newphase", data.Url("/newphase.txt")},
            {"advert1", data.Url("/advert.html")},
            {"advert2", ""},
            {"version", version},
            {"proupurl", data.Url("/download")},
            {"seo", "吉林快3"},
            {"extra", 1}};
}

class AppServerClientTest : public ::testing::Test {
  protected:
    // The hook's run count stands for the number of retries Init made.
    AppServerClientTest() : client(json, transport, clock, [this] { ++attemptGaps; }) {}

    // Makes `server` answer "init" with payload (encrypted).
    static void AnswerInit(FakeAppServer& server, nlohmann::json payload) {
        // The payload is captured by value, so each later call to this server gets the same
        // encrypted reply until another OnCall replaces it.
        server.OnCall([payload](const FakeAppServer::Call& call) {
            return FakeAppServer::EncryptedReply(call, payload.dump());
        });
    }
    // Initialises against initServer, pointing the data channel at dataServer.
    void InitWithDataServer() {
        AnswerInit(initServer, InitPayload(dataServer));
        // The app id passed here is both sent with the init call and carried by the resulting data
        // channel.
        ASSERT_TRUE(client.Init(initServer.Url("/appinit.php"), 2111));
    }
    std::vector<FakeAppServer::Call> DataCalls() const { return dataServer.Calls(); }

    FakeAppServer initServer;
    FakeAppServer dataServer;
    JsonService json;
    HttpTransport transport;
    test::ManualClock clock;
    int attemptGaps = 0;  // runs of the hook between two init attempts
    // Declared after json, transport and clock, so those are constructed before the client's
    // constructor receives them.
    AppServerClient client;
};

TEST_F(AppServerClientTest, InitReadsTheApplicationInformation) {
    // A successful Init leaves an earlier last error untouched, as the check at the end shows.
    client.SetLastError("earlier");
    InitWithDataServer();
    const AppInfo info = client.GetAppInfo();
    EXPECT_EQ(info.drawurl, dataServer.Url("/draw.php"));
    EXPECT_EQ(info.newphase, dataServer.Url("/newphase.txt"));
    EXPECT_EQ(info.advert1, dataServer.Url("/advert.html"));
    EXPECT_EQ(info.advert2, "");
    EXPECT_EQ(info.version, "1.41");
    EXPECT_EQ(info.proupurl, dataServer.Url("/download"));
    EXPECT_EQ(info.seo, "吉林快3");
    // The newest-period address comes from "newphase", and the data channel from "drawurl" with
    // the app id given to Init.
    EXPECT_EQ(client.NewestPeriodAddress(), info.newphase);
    EXPECT_EQ(client.DataChannel().Url(), info.drawurl);
    EXPECT_EQ(client.DataChannel().AppId(), 2111);
    EXPECT_EQ(client.LastError(), "earlier");

    const auto calls = initServer.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/appinit.php");
    EXPECT_EQ(calls[0].funname, "init");
    EXPECT_EQ(calls[0].appid, "2111");
    EXPECT_TRUE(calls[0].params.empty());
    // One accepted attempt means the hook between attempts never ran.
    EXPECT_EQ(attemptGaps, 0);
    // A server that does not say where its draws come from: nothing is known.
    EXPECT_EQ(info.source, DrawSourceInfo());
}

// Only an object is read, and a member is taken only when its type fits. The fourth case reads the
// same as a source holding just its kind, so a text newestage such as "soon" is not taken. The seo
// check shows that an odd source does not spoil the rest of the payload.
TEST_F(AppServerClientTest, InitReadsWhereTheDrawsComeFrom) {
    struct Case {
        nlohmann::json source;
        DrawSourceInfo read;
    };
    const Case cases[] = {
        {{{"kind", "simulator"}}, {.kind = "simulator"}},
        {{{"kind", "history"}, {"file", "h.txt"}}, {.kind = "history", .file = "h.txt"}},
        {{{"kind", "store"}, {"feed", "http://f/x"}, {"feedanswering", false}, {"newestage", 7300}},
         {"store", "", "http://f/x", false, 7300}},
        {{{"kind", "store"}, {"feedanswering", true}, {"newestage", "soon"}}, {.kind = "store"}},
        {"simulator", {}},  // not an object: nothing is read from it
    };
    for (const Case& c : cases) {
        nlohmann::json payload = InitPayload(dataServer);
        payload["source"] = c.source;
        AnswerInit(initServer, payload);
        ASSERT_TRUE(client.Init(initServer.Url("/appinit.php"), 2111));
        EXPECT_EQ(client.GetAppInfo().source, c.read) << c.source.dump();
        EXPECT_EQ(client.GetAppInfo().seo, "吉林快3");
    }
}

// An interrupt while the first attempt waits on a server that never answers ends the
// initialisation: no second attempt, no wait for the ten attempts' timeouts.
TEST(AppServerClientInterrupt, InterruptEndsTheAttempts) {
    // The flag reaches the transport through Limits.cancel; the listener sets it once the request
    // arrives, the way a signal handler would.
    volatile std::sig_atomic_t interrupted = 0;
    HttpTransport::Limits limits;
    limits.cancel = &interrupted;
    const HttpTransport transport(limits);
    JsonService json;
    test::ManualClock clock;
    int gaps = 0;
    AppServerClient client(json, transport, clock, [&gaps] { ++gaps; });
    // This listener holds the connection open and never answers.
    test::RawHttpListener silent("", /*hold=*/true);
    silent.OnRequest([&interrupted] { interrupted = 1; });
    EXPECT_FALSE(client.Init(silent.Url("/appinit.php"), 2111));
    // Exactly one request arrived and the hook never ran, so no second attempt followed the
    // interrupt.
    EXPECT_EQ(silent.Requests().size(), 1u);
    EXPECT_EQ(gaps, 0);
    // rfind at position 0 checks only that the error starts with the init-failure prefix; the text
    // after it is not fixed.
    EXPECT_EQ(client.LastError().rfind("初始化连接服务器失败！", 0), 0u) << client.LastError();
}

TEST_F(AppServerClientTest, SecondInitReplacesEverything) {
    InitWithDataServer();
    FakeAppServer otherData;
    // The empty version given here is overwritten just below by a number.
    nlohmann::json payload = InitPayload(otherData, "");
    payload["version"] = 1.5;  // a number reads as its text
    payload.erase("advert1");
    AnswerInit(initServer, payload);
    ASSERT_TRUE(client.Init(initServer.Url("/appinit.php"), 2112));
    const AppInfo info = client.GetAppInfo();
    EXPECT_EQ(info.version, "1.5");
    // A member missing from the second reply reads as empty instead of keeping the first Init's
    // value, so nothing carries over.
    EXPECT_EQ(info.advert1, "");
    EXPECT_EQ(info.drawurl, otherData.Url("/draw.php"));
    EXPECT_EQ(client.NewestPeriodAddress(), otherData.Url("/newphase.txt"));
    EXPECT_EQ(client.DataChannel().Url(), otherData.Url("/draw.php"));
    EXPECT_EQ(client.DataChannel().AppId(), 2112);

    // An empty data member is success too; the envelope carries none of the fields.
    initServer.OnCall(
        [](const FakeAppServer::Call&) { return FakeAppServer::Reply("0", "ok", "\"\""); });
    ASSERT_TRUE(client.Init(initServer.Url("/appinit.php"), 2111));
    EXPECT_EQ(client.GetAppInfo(), AppInfo{});
}

TEST_F(AppServerClientTest, InitRetriesUntilTheServerAccepts) {
    client.SetLastError("earlier");
    int seen = 0;
    const nlohmann::json payload = InitPayload(dataServer);
    // The first two calls are answered with the busy code 5 and the third with the real payload.
    initServer.OnCall([&seen, payload](const FakeAppServer::Call& call) {
        return ++seen <= 2 ? FakeAppServer::Reply("5", "忙", "\"\"")
                           : FakeAppServer::EncryptedReply(call, payload.dump());
    });
    EXPECT_TRUE(client.Init(initServer.Url("/appinit.php"), 2111));
    // Three calls leave two gaps between them, and success still keeps the earlier last error.
    EXPECT_EQ(initServer.Calls().size(), 3u);
    EXPECT_EQ(attemptGaps, 2);
    EXPECT_EQ(client.LastError(), "earlier");
    EXPECT_EQ(client.GetAppInfo().drawurl, dataServer.Url("/draw.php"));
}

TEST_F(AppServerClientTest, InitGivesUpAfterTenAttempts) {
    InitWithDataServer();
    const AppInfo before = client.GetAppInfo();
    struct Case {
        std::function<void(FakeAppServer&)> setUp;
        bool unreachable;
        std::string lastError;
        size_t calls;
        int handshakes;
    };
    // The cases are: a server refusing with code 5, which uses all ten calls; an empty handshake
    // answer, which never reaches a call; a data text that is not an encrypted payload, which
    // gives the "访问错误!2" message; and a closed port, which never handshakes. The error quotes the
    // last attempt's message and code, and the hook runs between every pair of attempts.
    const Case cases[] = {
        {[](FakeAppServer& s) {
             s.OnCall([](const auto&) { return FakeAppServer::Reply("5", "x", "\"\""); });
         },
         false, "初始化连接服务器失败！：x 错误代码：5", 10, 10},
        {[](FakeAppServer& s) { s.OnHandshake([] { return std::string(); }); }, false,
         "初始化连接服务器失败！：服务器访问失败! 错误代码：9999", 0, 10},
        {[](FakeAppServer& s) {
             s.OnCall([](const auto&) { return FakeAppServer::Reply("0", "", "\"ABCDEF0123\""); });
         },
         false, "初始化连接服务器失败！：服务器访问错误!2 错误代码：9999", 10, 10},
        {[](FakeAppServer&) {}, true, "初始化连接服务器失败！：服务器访问失败! 错误代码：9999", 0,
         0},
    };
    for (const Case& c : cases) {
        FakeAppServer server;
        c.setUp(server);
        int gaps = 0;
        AppServerClient fresh(json, transport, clock, [&gaps] { ++gaps; });
        // ClosedPort gives a loopback port with nothing listening, so the connection itself fails.
        const std::string url = c.unreachable
                                    ? "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/"
                                    : server.Url("/");
        EXPECT_FALSE(fresh.Init(url, 2111));
        EXPECT_EQ(fresh.LastError(), c.lastError);
        EXPECT_EQ(server.Calls().size(), c.calls);
        EXPECT_EQ(server.Handshakes(), c.handshakes);
        EXPECT_EQ(gaps, AppServerClient::kInitAttempts - 1);
    }
    // A failed Init keeps what the last good one set.
    initServer.OnCall([](const auto&) { return FakeAppServer::Reply("5", "x", "\"\""); });
    EXPECT_FALSE(client.Init(initServer.Url("/"), 2111));
    EXPECT_EQ(client.GetAppInfo(), before);
    EXPECT_EQ(client.DataChannel().Url(), before.drawurl);
}

TEST_F(AppServerClientTest, NewestDrawSplitsItsFields) {
    InitWithDataServer();
    // The data text is split on "| |" into the eight newest-draw fields.
    dataServer.OnCall([](const FakeAppServer::Call& call) {
        return FakeAppServer::EncryptedReply(
            call,
            nlohmann::json({{"data", "A| |P1| |T1| |1,2,3| |77| |B| |P2| |2024-01-05 08:40:00"}})
                .dump());
    });
    std::vector<std::string> fields;
    ASSERT_TRUE(client.NewestDraw(fields));
    EXPECT_EQ(fields, (std::vector<std::string>{"A", "P1", "T1", "1,2,3", "77", "B", "P2",
                                                "2024-01-05 08:40:00"}));
    // A token set after Init is sent as the only parameter of newestdraw.
    client.SetToken("tok");
    ASSERT_TRUE(client.NewestDraw(fields));
    const auto calls = DataCalls();
    EXPECT_EQ(calls[0].funname, "newestdraw");
    EXPECT_TRUE(calls[0].params.empty());  // an empty token sends no parameter at all
    EXPECT_EQ(calls[1].params, (std::vector<std::string>{"tok"}));

    // No fields, or a failed call: false, and the last error is left alone.
    client.SetLastError("earlier");
    dataServer.OnCall(
        [](const FakeAppServer::Call& call) { return FakeAppServer::EncryptedReply(call, "{}"); });
    EXPECT_FALSE(client.NewestDraw(fields));
    dataServer.OnCall([](const auto&) { return FakeAppServer::Reply("8", "无数据", "\"\""); });
    EXPECT_FALSE(client.NewestDraw(fields));
    // DataReply still holds the server's message, although LastError is left alone.
    EXPECT_EQ(client.DataReply().Msg(), "无数据");
    EXPECT_EQ(client.LastError(), "earlier");
}

TEST_F(AppServerClientTest, HostileNewestDrawTexts) {
    InitWithDataServer();
    std::string many;
    for (int i = 0; i < 300000; ++i) many += "| |";
    struct Case {
        std::string payload;
        bool ok;
        size_t fields;
    };
    // Data that is not a string is split as its JSON text: a number gives one field, and the
    // nested object's text holds one separator and gives two. Bytes that are not UTF-8 and cut-off
    // JSON fail with no fields.
    const Case cases[] = {
        {nlohmann::json({{"data", many}}).dump(), true, 300000},
        {nlohmann::json({{"data", "only one field"}}).dump(), true, 1},
        {nlohmann::json({{"data", "A| |P1| |T1"}}).dump(), true,
         3},  // truncated: the caller checks for eight
        {nlohmann::json({{"data", 12345}}).dump(), true, 1},
        {nlohmann::json({{"data", {{"nested", "| |"}}}}).dump(), true, 2},
        {"{\"data\":\"\xff| |\xfe\"}", false, 0},  // not UTF-8
        {R"({"data":"A| |B")", false, 0},          // truncated JSON
    };
    for (const Case& c : cases) {
        dataServer.OnCall([&c](const FakeAppServer::Call& call) {
            return FakeAppServer::EncryptedReply(call, c.payload);
        });
        std::vector<std::string> fields;
        // Only the first 30 bytes of a payload are printed, so the huge case does not flood the
        // output.
        EXPECT_EQ(client.NewestDraw(fields), c.ok) << c.payload.substr(0, 30);
        EXPECT_EQ(fields.size(), c.fields) << c.payload.substr(0, 30);
    }
}

TEST_F(AppServerClientTest, SelectDrawFillsTheTable) {
    InitWithDataServer();
    dataServer.OnCall([](const FakeAppServer::Call&) {
        // Rows are split on CRLF and cells on "|+|"; the table is read 1-based by row and column.
        return FakeAppServer::NestedDrawReply(
            "a|+|p1|+|t1|+|1,2,3|+|5\r\nb|+|p2|+|t2|+|4,5,6|+|6\r\n");
    });
    DrawTable table;
    ASSERT_TRUE(client.SelectDraw(50, table));
    ASSERT_EQ(table.Rows(), 2);
    ASSERT_EQ(table.Columns(), 5);
    EXPECT_EQ(table.Cell(1, 1), "a");
    EXPECT_EQ(table.Cell(1, 4), "1,2,3");
    EXPECT_EQ(table.Cell(2, 5), "6");
    const auto call = DataCalls().back();
    EXPECT_EQ(call.funname, "select_draw");
    EXPECT_EQ(call.params, (std::vector<std::string>{"", "50"}));  // the empty token is still sent

    // A reply without rows: success, table as it was.
    dataServer.OnCall(
        [](const FakeAppServer::Call&) { return FakeAppServer::NestedDrawReply(""); });
    // An empty list still succeeds and keeps the table's two earlier rows.
    ASSERT_TRUE(client.SelectDraw(50, table));
    EXPECT_EQ(table.Rows(), 2);
}

TEST_F(AppServerClientTest, SelectDrawFailuresSetTheLastError) {
    InitWithDataServer();
    DrawTable table;
    dataServer.OnCall([](const auto&) { return FakeAppServer::Reply("4", "无权限", "\"\""); });
    EXPECT_FALSE(client.SelectDraw(50, table));
    // The error is built as prefix, then the server's message, then the code: here "无权限" with code
    // 4.
    EXPECT_EQ(client.LastError(), "获取最新开奖数据失败!无权限 错误代码：4");
    // An empty reply from select_draw_date is reported as "服务器访问失败!" with code 9999, and the fresh
    // table stays empty.
    dataServer.OnCall([](const auto&) { return std::string(); });
    EXPECT_FALSE(client.SelectDrawDate("2024-01-05", table));
    EXPECT_EQ(client.LastError(), "获取最新开奖数据失败!服务器访问失败! 错误代码：9999");
    EXPECT_EQ(table.Rows(), 0);
}

// A list whose rows differ in width would shift fields from one draw into the next:
// it is refused whole, the table keeps what it held.
TEST_F(AppServerClientTest, SelectDrawRefusesRowsOfDifferentWidths) {
    // Mixed widths, an extra column and a blank line between rows are each refused. Rows of equal
    // width pass even when narrower than five columns.
    InitWithDataServer();
    struct Case {
        const char* list;
        bool ok;
    } cases[] = {
        {"a|+|p1|+|t1|+|1,2,3|+|5\r\nb|+|p2|+|t2|+|4,5,6|+|6\r\n", true},
        {"a|+|p1|+|t1|+|1,2,3\r\nb|+|p2|+|t2|+|4,5,6\r\n", true},  // narrow, but aligned
        {"a|+|p1|+|t1|+|1,2,3|+|5\r\nb|+|p2|+|t2|+|4,5,6\r\n", false},
        {"a|+|p1|+|t1|+|1,2,3|+|5|+|x\r\nb|+|p2|+|t2|+|4,5,6|+|6", false},
        {"a|+|p1|+|t1|+|1,2,3|+|5\r\n\r\nb|+|p2|+|t2|+|4,5,6|+|6", false},
    };
    for (const Case& c : cases) {
        const std::string list = c.list;
        dataServer.OnCall(
            [list](const FakeAppServer::Call&) { return FakeAppServer::NestedDrawReply(list); });
        DrawTable table;
        // The seeded cell shows whether a refused list left the table untouched.
        table.Assign(1, 1, {"kept"});
        client.SetLastError("");
        EXPECT_EQ(client.SelectDraw(50, table), c.ok) << c.list;
        if (c.ok) {
            EXPECT_EQ(table.Rows(), 2) << c.list;
            EXPECT_EQ(table.Cell(2, 2), "p2") << c.list;
        } else {
            EXPECT_EQ(table.Cell(1, 1), "kept") << c.list;
            // A refusal reports the unreadable-data message "服务器访问错误!2" with code 9999.
            EXPECT_EQ(client.LastError(), "获取最新开奖数据失败!服务器访问错误!2 错误代码：9999");
        }
    }
}

TEST_F(AppServerClientTest, SelectDrawDateSendsThePlainDate) {
    InitWithDataServer();
    dataServer.OnCall(
        [](const FakeAppServer::Call&) { return FakeAppServer::NestedDrawReply("a|+|b\r\n"); });
    struct Case {
        const char* date;
        const char* sent;  // nullptr: not a date, nothing is sent
    };
    // Dash, slash, Chinese-character and eight-digit forms are accepted, as is a trailing time.
    // The date is sent as year-month-day without leading zeros. A February 29 outside a leap year,
    // month 13, empty text, words, trailing junk and a missing day are all refused.
    const Case cases[] = {
        {"2024-01-05", "2024-1-5"},
        {"2024/1/5", "2024-1-5"},
        {"2024年12月31日", "2024-12-31"},
        {"20240105", "2024-1-5"},
        {"2024-01-05 08:30:00", "2024-1-5"},
        {"2024-02-29", "2024-2-29"},
        {"2023-02-29", nullptr},
        {"2024-13-01", nullptr},
        {"", nullptr},
        {"昨天", nullptr},
        {"2024-01-05x", nullptr},
        {"2024-01", nullptr},
    };
    for (const Case& c : cases) {
        // The call count taken before each case proves that a refused date sends nothing.
        const size_t before = DataCalls().size();
        DrawTable table;
        EXPECT_EQ(client.SelectDrawDate(c.date, table), c.sent != nullptr) << c.date;
        const auto calls = DataCalls();
        if (c.sent == nullptr) {
            EXPECT_EQ(calls.size(), before) << c.date;
            EXPECT_EQ(client.LastError(), "获取最新开奖数据失败!日期无效! 错误代码：9999");
            continue;
        }
        ASSERT_EQ(calls.size(), before + 1) << c.date;
        EXPECT_EQ(calls.back().funname, "select_draw_date");
        EXPECT_EQ(calls.back().params, (std::vector<std::string>{"", c.sent}));
        EXPECT_EQ(table.Rows(), 1);
    }
}

TEST_F(AppServerClientTest, GetInitAndGetForecast) {
    InitWithDataServer();
    client.SetToken("t");
    dataServer.OnCall([](const FakeAppServer::Call& call) {
        // getInit is answered encrypted with a data string; getforecast gets a plain data object.
        if (call.funname == "getInit")
            return FakeAppServer::EncryptedReply(call, R"({"data":"配置"})");
        return FakeAppServer::Reply("0", "", R"({"a":"1","b":2})");  // getforecast: plain data
    });
    std::string text;
    EXPECT_TRUE(client.GetInit(text));
    EXPECT_EQ(text, "配置");
    std::vector<std::string> values = {"stale"};
    EXPECT_TRUE(client.GetForecast("k", {"a", "b", "c"}, values));
    // Values come one per key, in order: the number 2 reads as "2", a missing key gives empty, and
    // the stale content is replaced.
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", ""}));
    const auto calls = DataCalls();
    EXPECT_EQ(calls[0].params, (std::vector<std::string>{"t"}));
    EXPECT_EQ(calls[1].funname, "getforecast");
    // Both calls send the token first; getforecast then sends the plan kind and each key.
    EXPECT_EQ(calls[1].params, (std::vector<std::string>{"t", "k", "a", "b", "c"}));

    dataServer.OnCall(
        [](const FakeAppServer::Call& call) { return FakeAppServer::EncryptedReply(call, "{}"); });
    EXPECT_FALSE(client.GetInit(text));
    // Plain data that is a string rather than an object makes getforecast fail with the
    // unreadable-data message.
    dataServer.OnCall([](const auto&) { return FakeAppServer::Reply("0", "", "\"abc\""); });
    EXPECT_FALSE(client.GetForecast("k", {"a"}, values));
    EXPECT_EQ(client.DataReply().Msg(), "服务器访问错误!2");
}

TEST_F(AppServerClientTest, NewestPeriodReadsPlainText) {
    // Before Init there is no address, so the result is empty and the error is set.
    EXPECT_EQ(client.NewestPeriod(), "");  // no address before Init
    EXPECT_EQ(client.LastError(), "最新期号获取失败!");
    InitWithDataServer();
    client.SetLastError("");
    dataServer.ServeGet("/newphase.txt", "20240105042");
    EXPECT_EQ(client.NewestPeriod(), "20240105042");
    EXPECT_EQ(client.LastError(), "");
    for (const auto& [body, status] :
         {std::pair<std::string, int>{"", 200}, {"oops", 500}, {"\xff\xfe", 200}}) {
        client.SetLastError("");
        dataServer.ServeGet("/newphase.txt", body, status);
        EXPECT_EQ(client.NewestPeriod(), "") << status;
        EXPECT_EQ(client.LastError(), "最新期号获取失败!");
    }
}

}  // namespace
}  // namespace veltra
