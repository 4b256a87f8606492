/*
 * Runs the app server as a separate process through AppServerProcess and checks it from outside.
 * The tests cover its announced addresses, its exit on SIGTERM and SIGINT, its status and message
 * for bad command lines, and what it serves. Call does the handshake and one call over HTTP, and
 * DrawTexts gathers every draw text at one instant. With a frozen clock and a fixed seed, a
 * DrawSimulator built with the same zone and seed computes the expected draws. The process's
 * answers can then be compared text for text, including across the machine zones the child
 * inherits.
 */
#include "tests/support/app_server_process.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "appserver/draw_simulator.h"
#include "appserver/fixed_offset_zone.h"
#include "base/civil_time.h"
#include "server/envelope_codec.h"
#include "tests/appserver/http_get.h"
#include "tests/appserver/wire_client.h"
#include "tests/support/machine_zones.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"

namespace veltra::test {
namespace {

using Json = nlohmann::json;

// Handshake and one call through an address; the reply body.
std::string Call(const std::string& base, const std::string& path, const std::string& funname,
                 const std::vector<std::string>& params = {}) {
    // The handshake reply's key seals the call. A failed handshake or call gives a marker text
    // instead of a body, so the test fails on a comparison rather than crashing.
    const auto [host, port] = HostPort(base);
    httplib::Client client(host, port);
    const httplib::Result handshake =
        client.Post(path.c_str(), HandshakeBody(), "application/x-www-form-urlencoded");
    if (!handshake) return "<no handshake>";
    const std::string key = KeyOfHandshakeReply(handshake->body);
    const httplib::Result reply = client.Post(path.c_str(), CallBody(key, funname, params),
                                              "application/x-www-form-urlencoded");
    return reply ? reply->body : "<no reply>";
}

TEST(AppServerProcess, AnnouncesBothAddressesAndStopsOnEitherSignal) {
    // Each signal gets a fresh server, since Stop ends the process.
    for (const int signal : {SIGTERM, SIGINT}) {
        AppServerProcess server;
        ASSERT_TRUE(server.Running()) << server.Error();
        EXPECT_EQ(server.MainUrl().rfind("http://127.0.0.1:", 0), 0u) << server.MainUrl();
        EXPECT_EQ(server.MainUrl(), server.MainBase() + "/appinit.php");
        EXPECT_EQ(server.FallbackUrl(), server.FallbackBase() + "/");
        EXPECT_NE(server.MainBase(), server.FallbackBase());
        // Stop returns the exit status, and 0 means each signal gives an orderly exit.
        EXPECT_EQ(server.Stop(signal), 0);
        EXPECT_FALSE(server.Running());
    }
}

TEST(AppServerProcess, ExplainsWhatItCannotDo) {
    TempDir dir;
    // The line has two fields where a draw needs five, so loading it must fail.
    const std::string badHistory = dir.Write("draws.txt", "a|+|b\r\n").string();
    AppServerProcess running;
    ASSERT_TRUE(running.Running()) << running.Error();
    // This is the port of a server that is still running, so the last case cannot bind it.
    const std::string usedPort = std::to_string(HostPort(running.MainBase()).second);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* output;
    };
    // Help gives status 0, a command line that cannot be parsed gives 2, and inputs or a port that
    // cannot be used give 1. The output is matched only by a substring.
    const Case cases[] = {
        {{"--help"}, 0, "--fault RULES"},
        {{"--colour", "red"}, 2, "unknown option --colour"},
        {{"--fault", "refuse:nowhere"}, 2, "unknown target"},
        {{"--main-port", "0", "--fallback-port", "0", "--history", badHistory},
         1,
         "draws.txt: line 1: a draw needs five fields"},
        {{"--main-port", "0", "--fallback-port", "0", "--update-file", dir.Path() / "none"},
         1,
         "cannot read"},
        {{"--main-port", usedPort, "--fallback-port", "0"}, 1, "cannot listen on 127.0.0.1 port"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(AppServerProcess::RunToEnd(c.args, &output), c.status) << c.args[0];
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
}

TEST(AppServerProcess, ServesTheSimulatedDayOfAFrozenClock) {
    const int64_t now = 1704439500;
    // The seed and zone offset match the simulator built below, so the expected periods and draw
    // lists are computed rather than written out.
    AppServerProcess server({"--now", std::to_string(now), "--seed", "7", "--offer-version", "1.42",
                             "--fault", "refuse:init=2"});
    ASSERT_TRUE(server.Running()) << server.Error();
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    const DrawSimulator simulator(zone, 7);
    EXPECT_EQ(Get(server.MainBase(), "/newphase.php"), simulator.Newest(now).period);

    std::vector<std::string> codes;
    Json reply;
    // refuse:init=2 refuses the first two init calls with errcode 10 and lets the third succeed,
    // and the stats count all three.
    for (int i = 0; i < 3; ++i) {
        reply = Json::parse(Call(server.FallbackBase(), "/", "init"), nullptr, false);
        codes.push_back(reply.value("errcode", "?"));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"10", "10", "0"}));
    const Json info = Json::parse(OpenData(reply["data"].get<std::string>(), 4821));
    EXPECT_EQ(info["version"], "1.42");
    EXPECT_EQ(info["drawurl"], server.FallbackBase() + "/draw.php");
    EXPECT_EQ(Json::parse(Get(server.MainBase(), "/stats"))["init"], 3);

    const std::string list =
        CutDrawList(Call(server.MainBase(), "/draw.php", "select_draw", {"", "50"}));
    std::string expected;
    for (const DrawRow& row : simulator.Recent(now, 50)) {
        // Rows are joined by CRLF with no trailing line end, as CutDrawList returns them.
        expected += (expected.empty() ? "" : "\r\n") + JoinDrawRow(row);
    }
    EXPECT_EQ(list, expected);
    // Without --update-file, the update served begins as a shell script.
    EXPECT_EQ(Get(server.MainBase(), "/update.bin").rfind("#!/bin/sh", 0), 0u);

    // The frozen clock moves on request: at the coming draw's time, it is the newest.
    const DrawRow coming = simulator.Coming(now);
    // The coming draw's time, read in the lottery zone, minus now is the advance that makes that
    // draw the newest.
    const int64_t drawTime = zone.ToUnix(*ParseDateTime(coming.drawTime));
    const auto [host, port] = HostPort(server.MainBase());
    httplib::Client control(host, port);
    EXPECT_EQ(Json::parse(Get(server.MainBase(), "/clock"))["data"], std::to_string(now));
    // A form a web page could send without asking first is refused and moves nothing.
    for (const char* type : {"application/x-www-form-urlencoded", "text/plain"}) {
        const httplib::Result refused =
            control.Post("/clock", "advance=" + std::to_string(drawTime - now), type);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 415) << type;
        EXPECT_EQ(Json::parse(refused->body)["errcode"], "8") << type;
    }
    // The fallback port shares the clock, so its period still being Newest(now) shows the refused
    // posts moved nothing.
    EXPECT_EQ(Get(server.FallbackBase(), "/newphase.php"), simulator.Newest(now).period);
    // Only a JSON body moves the clock, and the reply carries the new time.
    const httplib::Result moved = control.Post(
        "/clock", "{\"advance\":" + std::to_string(drawTime - now) + "}", "application/json");
    ASSERT_TRUE(moved);
    EXPECT_EQ(Json::parse(moved->body)["data"], std::to_string(drawTime));
    EXPECT_EQ(Get(server.FallbackBase(), "/newphase.php"), coming.period);
}

// Everything a server says about draws, read at one instant.
std::vector<std::string> DrawTexts(const AppServerProcess& server, const std::string& date) {
    // The texts come in a fixed order: the period, the sealed newest draw's data, the five latest
    // draws, the day's draws, getInit's data and the advert page.
    const Json newest = Json::parse(Call(server.MainBase(), "/draw.php", "newestdraw"));
    // A payload that does not open to a JSON object shows as a marker instead of throwing.
    const Json inner = Json::parse(OpenData(newest.value("data", ""), 4821), nullptr, false);
    const Json init = Json::parse(Call(server.MainBase(), "/draw.php", "getInit"));
    return {Get(server.MainBase(), "/newphase.php"),
            inner.is_object() ? inner.value("data", "") : "<not sealed>",
            CutDrawList(Call(server.MainBase(), "/draw.php", "select_draw", {"", "5"})),
            CutDrawList(Call(server.MainBase(), "/draw.php", "select_draw_date", {"", date})),
            init.value("data", ""),
            Get(server.MainBase(), "/advert.html")};
}

// The server keeps the lottery's time whatever its machine's zone: for one instant it
// serves the same texts in every zone. 2026-03-08 14:55 Beijing time is 01:55 in New
// York, five minutes before its clocks move forward, and 20:40 in Chatham.
TEST(AppServerProcess, ServesTheSameTextsInEveryMachineZone) {
    const int64_t now = 1772952900;  // 2026-03-08 14:55:00 at UTC+8
    // For each source, the newest-draw text must begin with newest and end with coming. With the
    // default interval, the 14:50 draw is newest and the 15:00 one comes next.
    struct Source {
        std::vector<std::string> args;
        const char* newest;  // the newest-draw text begins so
        const char* coming;  // and ends so
    } sources[] = {
        {{}, "jlk3| |20260308039| |2026-03-08 14:50:00| |", "20260308040| |2026-03-08 15:00:00"},
        {{"--interval", "60"},
         "jlk3| |20260307082| |2026-03-08 14:55:00| |",
         "20260308001| |2026-03-08 14:56:00"},
    };
    for (const Source& source : sources) {
        std::vector<std::string> args = source.args;
        // Every server gets the same frozen instant and seed, so only the machine zone differs
        // between runs.
        args.insert(args.end(), {"--now", std::to_string(now), "--seed", "3"});
        std::vector<std::string> first;
        for (const MachineZone& machine : MachineZones()) {
            ScopedTimeZone zone{machine.tz};  // the server inherits it
            // Without the zone's file the run would not test that zone, so it fails here instead.
            ASSERT_TRUE(ZoneInForce(machine)) << machine.Name() << ": no zone file (tzdata)";
            AppServerProcess server(args);
            ASSERT_TRUE(server.Running()) << server.Error();
            const std::vector<std::string> texts = DrawTexts(server, "2026-03-08");
            EXPECT_EQ(texts[1].rfind(source.newest, 0), 0u) << machine.Name() << ": " << texts[1];
            EXPECT_TRUE(texts[1].ends_with(source.coming)) << machine.Name() << ": " << texts[1];
            // The first zone's texts become the reference that each later zone must match exactly.
            if (first.empty()) {
                first = texts;
            } else {
                EXPECT_EQ(texts, first) << machine.Name();
            }
        }
    }
}

TEST(AppServerProcess, ServesAHistoryFileAndAnUpdateFile) {
    TempDir dir;
    // The rows have LF line ends. They come back joined by CRLF, in file order, with fields as
    // written, the negative last field included.
    const std::string rows =
        "a|+|20240105043|+|2024-01-05 15:30:00|+|1,2,3|+|77\n"
        "b|+|20240105042|+|2024-01-05 15:20:00|+|4,5,6|+|-5\n";
    const std::string update(70000, '\x7F');
    AppServerProcess server({"--history", dir.Write("draws.txt", rows).string(), "--update-file",
                             dir.Write("new.bin", update).string()});
    ASSERT_TRUE(server.Running()) << server.Error();
    // The newest period is the first row's.
    EXPECT_EQ(Get(server.MainBase(), "/newphase.php"), "20240105043");
    EXPECT_EQ(CutDrawList(Call(server.MainBase(), "/draw.php", "select_draw", {"", "50"})),
              "a|+|20240105043|+|2024-01-05 15:30:00|+|1,2,3|+|77\r\n"
              "b|+|20240105042|+|2024-01-05 15:20:00|+|4,5,6|+|-5");
    // The fallback port serves the 70000-byte update file back exactly.
    EXPECT_EQ(Get(server.FallbackBase(), "/update.bin"), update);
    // Only a frozen clock can be moved.
    EXPECT_EQ(Json::parse(Get(server.MainBase(), "/clock"))["errcode"], "11");
}

}  // namespace
}  // namespace veltra::test
