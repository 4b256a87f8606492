/*
 * Exercises AppService without sockets. A fixture builds the service over a manual clock, a draw
 * simulator in a fixed eight-hour zone, a handshake key set and a fault plan, and each test drives
 * it through Answer with a raw HttpRequest or through Post with an endpoint and a form body. Calls
 * follow the client's order: a handshake yields the window key, CallBody seals a function call
 * with that key and a rand, and OpenData opens a sealed reply with the same rand. Tests check
 * status, errcode, member order, field counts and the per-function counters that Stats reports.
 */
#include "appserver/app_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <tuple>

#include "appserver/clock_control.h"
#include "appserver/draw_simulator.h"
#include "appserver/fixed_offset_zone.h"
#include "appserver/frozen_clock.h"
#include "base/text_split.h"
#include "server/envelope_codec.h"
#include "server/hex_text.h"
#include "tests/appserver/wire_client.h"
#include "tests/support/manual_clock.h"

namespace veltra {
namespace {

using Json = nlohmann::ordered_json;
using Endpoint = AppService::Endpoint;
using test::CallBody;
using test::CallBodyOfText;

// Base handed to every Post. Init builds the addresses it hands out by prefixing this base, so
// tests compare against it.
constexpr const char* kBase = "http://127.0.0.1:4242";

// A service on a simulated day, its clock at 2024-01-05 15:25:00 in UTC+8.
struct ServiceFixture {
    // The fault spec is added before the service is built. A spec that fails to parse is reported
    // with ADD_FAILURE, and construction still goes on. updateBytes is set after the caller's
    // config is taken, so every fixture serves the same update payload.
    explicit ServiceFixture(const std::string& faultSpec = "", AppServiceConfig config = {}) {
        // 1704439500 is 300 × 5681465. With the 300-second windows the key test steps through, the
        // fixture therefore starts exactly on a window boundary.
        clock.now = 1704439500;
        std::string error;
        if (!faultSpec.empty() && !faults.Add(faultSpec, &error)) ADD_FAILURE() << error;
        config.updateBytes = "UPDATE-BYTES";
        service = std::make_unique<AppService>(clock, simulator, keys, faults, config);
    }

    // Each call performs a fresh handshake on the init endpoint and takes the key from its reply.
    // Every Call therefore also counts one handshake in Stats, so three Calls give handshake 3
    // below.
    std::string Key() {
        return test::KeyOfHandshakeReply(
            service->Post(Endpoint::kInit, test::HandshakeBody(), kBase).body);
    }
    // rand defaults to 4821, the same default OpenedData opens with. A test passing another rand
    // must open with it too, as the newestdraw test does with 77.
    HttpReply Call(Endpoint endpoint, const std::string& funname,
                   const std::vector<std::string>& params = {}, int64_t rand = 4821) {
        return service->Post(endpoint, CallBody(Key(), funname, params, rand), kBase);
    }
    // The data member of a sealed reply, opened as the client does.
    static Json OpenedData(const HttpReply& reply, int64_t rand = 4821) {
        const Json envelope = Json::parse(reply.body);
        // Exceptions are off, so data that does not open into JSON gives a discarded value instead
        // of throwing; callers assert is_object before reading members.
        return Json::parse(OpenData(envelope["data"].get<std::string>(), rand), nullptr, false);
    }

    // simulator is built from zone, which is declared before it and so is constructed first.
    // service is built last, in the constructor body, from clock, simulator, keys and faults.
    test::ManualClock clock;
    FixedOffsetZone zone{8 * 3600};
    DrawSimulator simulator{zone, 7};
    HandshakeKeys keys{"test secret"};
    FaultPlan faults;
    std::unique_ptr<AppService> service;
};

Json Parse(const HttpReply& reply) {
    return Json::parse(reply.body, nullptr, false);
}

// The routes, without any socket: the method and the path (escapes undone, the query
// left out) choose the answer.
TEST(AppService, AnswersEachAddressByMethodAndPath) {
    using Method = HttpRequest::Method;
    // A frozen clock at the fixture's time is wired in as the clock control, so f answers /clock
    // while plain, built without one, does not.
    FrozenClock frozen(1704439500);
    ClockControl control(frozen);
    AppServiceConfig config;
    config.clockControl = &control;
    ServiceFixture f("", config);
    ServiceFixture plain;
    const std::string newest = f.simulator.Newest(f.clock.now).period;
    struct Case {
        Method method;
        const char* target;
        bool fallback;
        int status;
        std::string body;  // empty: not compared
    };
    // %70 is the escape for p, so the third target reaches the same path. %zz is no valid escape,
    // so that path matches nothing and gets 404. HEAD with a query on the fallback port is still
    // 200. POST and kOther get 404, and kUnknown gets 400.
    const Case cases[] = {
        {Method::kGet, "/newphase.php", false, 200, newest},
        {Method::kHead, "/newphase.php?x=1", true, 200, newest},
        {Method::kGet, "/new%70hase.php", false, 200, newest},
        {Method::kGet, "/newphase.php%zz", false, 404, ""},
        {Method::kPost, "/newphase.php", false, 404, ""},
        {Method::kOther, "/newphase.php", false, 404, ""},
        {Method::kUnknown, "/newphase.php", false, 400, ""},
        {Method::kGet, "/clock", false, 200, ""},
        {Method::kGet, "/update.bin", false, 200, "UPDATE-BYTES"},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.target = c.target;
        request.fallbackPort = c.fallback;
        const HttpReply reply = f.service->Answer(request);
        EXPECT_EQ(reply.status, c.status) << c.target;
        // The /clock row leaves body empty, so its body is not compared.
        if (!c.body.empty()) {
            EXPECT_EQ(reply.Bytes(), c.body) << c.target;
        }
    }
    // The initialisation answers at its own address on each port only.
    HttpRequest init;
    init.method = Method::kPost;
    // Only the status is checked, so routing alone decides: /appinit.php on the main port and / on
    // the fallback port answer, and the crossed pairs get 404.
    init.body = "DATA=GETRAND?x";
    for (const auto& [target, fallback, status] :
         {std::tuple{"/appinit.php", false, 200}, std::tuple{"/", true, 200},
          std::tuple{"/", false, 404}, std::tuple{"/appinit.php", true, 404}}) {
        init.target = target;
        init.fallbackPort = fallback;
        EXPECT_EQ(f.service->Answer(init).status, status) << target << fallback;
    }
    // Without a clock control there is no /clock.
    HttpRequest clock;
    clock.target = "/clock";
    // The request sets only the target, so method and port keep their defaults.
    EXPECT_EQ(plain.service->Answer(clock).status, 404);
}

TEST(HandshakeKeys, KeysChangeByWindowAndSecret) {
    // With a 300-second window, 600 and 899 both fall in window 2 (600/300 = 2, 899/300 = 2
    // rounded down), while 900 starts window 3.
    const HandshakeKeys keys("s", 300);
    EXPECT_EQ(keys.KeyAt(600), keys.KeyAt(899));
    EXPECT_NE(keys.KeyAt(899), keys.KeyAt(900));
    // Keys are 16 characters long.
    EXPECT_EQ(keys.KeyAt(600).size(), 16u);
    // AcceptedAt lists the current window's key first and the previous window's second.
    EXPECT_EQ(keys.AcceptedAt(900)[0], keys.KeyAt(900));
    EXPECT_EQ(keys.AcceptedAt(900)[1], keys.KeyAt(899));
    EXPECT_NE(HandshakeKeys("t", 300).KeyAt(600), keys.KeyAt(600));
    // Time 0 lies in window 0, whose previous window is -1. KeyAt(-1) matching it shows windows
    // round toward minus infinity; rounding toward zero would put -1 in window 0.
    EXPECT_EQ(keys.KeyAt(-1), keys.AcceptedAt(0)[1]);
}

TEST(AppService, HandshakeIssuesTheCurrentWindowsKeyOnEitherEndpoint) {
    ServiceFixture f;
    // Both endpoints answer the handshake, and each issues the key of the window the clock is in.
    for (const Endpoint endpoint : {Endpoint::kInit, Endpoint::kDraw}) {
        const HttpReply reply = f.service->Post(endpoint, test::HandshakeBody(), kBase);
        EXPECT_EQ(reply.status, 200);
        const Json json = Parse(reply);
        EXPECT_EQ(json["errcode"], "0");
        EXPECT_EQ(test::KeyOfHandshakeReply(reply.body), f.keys.KeyAt(f.clock.now));
    }
}

TEST(AppService, InitHandsOutTheAddressesItWasReachedAt) {
    AppServiceConfig config;
    // The configured version is carried into the init payload unchanged.
    config.version = "1.5";
    ServiceFixture f("", config);
    const HttpReply reply = f.Call(Endpoint::kInit, "init");
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
    const Json envelope = Parse(reply);
    EXPECT_EQ(envelope["errcode"], "0");
    EXPECT_FALSE(envelope["msg"].get<std::string>().empty());
    const Json info = ServiceFixture::OpenedData(reply);
    ASSERT_TRUE(info.is_object()) << reply.body;
    std::vector<std::string> names;
    // ordered_json keeps members in the order the service wrote them, so the names vector checks
    // order as well as presence.
    for (const auto& [name, value] : info.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"drawurl", "newphase", "advert1", "advert2",
                                               "version", "proupurl", "seo"}));
    // advert2 and seo are not compared here; the other addresses are the base joined with the
    // service's path constants.
    EXPECT_EQ(info["drawurl"], std::string(kBase) + AppService::kDrawPath);
    EXPECT_EQ(info["newphase"], std::string(kBase) + AppService::kNewPhasePath);
    EXPECT_EQ(info["advert1"], std::string(kBase) + AppService::kAdvertPath);
    EXPECT_EQ(info["version"], "1.5");
    EXPECT_EQ(info["proupurl"], std::string(kBase) + AppService::kUpdatePath);
}

TEST(AppService, InitStatesTheDrawsSourceWhenToldIt) {
    struct Case {
        DrawOrigin origin;
        const char* source;  // the member as JSON
    };
    const Case cases[] = {
        {{"simulator", "", "", true, -1}, R"({"kind":"simulator"})"},
        {{"history", "h.txt", "", true, -1}, R"({"kind":"history","file":"h.txt"})"},
        {{"store", "", "", true, 120}, R"({"kind":"store","newestage":120})"},
        {{"store", "", "http://f/x", false, -1},
         R"({"kind":"store","feed":"http://f/x","feedanswering":false})"},
    };
    for (const Case& c : cases) {
        AppServiceConfig config;
        // origin is a callable read when init is answered. It captures c by reference, which holds
        // because f and its call end within the same iteration.
        config.origin = [&] { return c.origin; };
        ServiceFixture f("", config);
        const Json info = ServiceFixture::OpenedData(f.Call(Endpoint::kInit, "init"));
        // dump gives compact JSON in member order. Per the expected strings, an empty file or feed
        // and a newestage of -1 leave their members out, and feedanswering appears only in the
        // case with a feed.
        EXPECT_EQ(info["source"].dump(), c.source);
        EXPECT_EQ(info["seo"], "");  // the other members as before
    }
}

TEST(AppService, AcceptsKeysOfTheCurrentAndThePreviousWindowOnly) {
    ServiceFixture f;
    const std::string key = f.Key();
    const std::string body = CallBody(key, "init", {});
    // One 300-second step moves the clock into the next window, where the old key is the accepted
    // previous one.
    f.clock.now += 300;  // the next window: still accepted
    EXPECT_EQ(Parse(f.service->Post(Endpoint::kInit, body, kBase))["errcode"], "0");
    // Two steps on, the key belongs to neither accepted window and is refused with 3, the same
    // code as an unknown key.
    f.clock.now += 300;  // two windows on: expired
    EXPECT_EQ(Parse(f.service->Post(Endpoint::kInit, body, kBase))["errcode"], "3");
    // Another instance sharing the secret accepts the key; one with another does not.
    ServiceFixture other;
    EXPECT_EQ(
        Parse(other.service->Post(Endpoint::kInit, CallBody(key, "init", {}), kBase))["errcode"],
        "0");
    // A key for the same time under a different secret is refused.
    const HandshakeKeys stranger("another secret");
    EXPECT_EQ(Parse(other.service->Post(Endpoint::kInit,
                                        CallBody(stranger.KeyAt(other.clock.now), "init", {}),
                                        kBase))["errcode"],
              "3");
}

TEST(AppService, NewestDrawSealsEightFieldsMatchingTheNewestPeriodText) {
    ServiceFixture f;
    // The token parameter is optional; with or without it the reply is the same eight fields.
    for (const std::vector<std::string>& params :
         {std::vector<std::string>{}, std::vector<std::string>{"token"}}) {
        const HttpReply reply = f.Call(Endpoint::kDraw, "newestdraw", params, 77);
        EXPECT_EQ(Parse(reply)["errcode"], "0");
        const Json payload = ServiceFixture::OpenedData(reply, 77);
        ASSERT_TRUE(payload.is_object()) << reply.body;
        const std::vector<std::string> fields =
            SplitText(payload["data"].get<std::string>(), "| |");
        ASSERT_EQ(fields.size(), 8u);
        const DrawRow newest = f.simulator.Newest(f.clock.now);
        // The clock sits five minutes after the newest draw and five before the next, which takes
        // the following period number. The first field heads both halves, and numbers and seed
        // come from the simulator.
        EXPECT_EQ(fields, (std::vector<std::string>{"jlk3", "20240105042", "2024-01-05 15:20:00",
                                                    newest.numbers, newest.seed, "jlk3",
                                                    "20240105043", "2024-01-05 15:30:00"}));
    }
    // NewestPeriod is the plain-text answer: just the newest period number.
    const HttpReply period = f.service->NewestPeriod();
    EXPECT_EQ(period.body, "20240105042");
    EXPECT_EQ(period.contentType, "text/plain; charset=utf-8");
}

TEST(AppService, DrawListsNestADocumentTheClientCutsRowsFrom) {
    ServiceFixture f;
    struct Case {
        const char* function;
        std::vector<std::string> params;
        std::vector<DrawRow> expected;
    };
    // The count 100000 is capped, so the expected rows are Recent of 1000. A date without zero
    // padding is read like a padded one. The day after the clock's day has no draws yet, so its
    // data is empty. The first parameter, a token, may be empty or set.
    const Case cases[] = {
        {"select_draw", {"", "50"}, f.simulator.Recent(f.clock.now, 50)},
        {"select_draw", {"tok", "3"}, f.simulator.Recent(f.clock.now, 3)},
        {"select_draw", {"", "100000"}, f.simulator.Recent(f.clock.now, 1000)},
        {"select_draw_date", {"", "2024-1-5"}, f.simulator.OnDate(f.clock.now, {2024, 1, 5})},
        {"select_draw_date", {"", "2024-01-04"}, f.simulator.OnDate(f.clock.now, {2024, 1, 4})},
        {"select_draw_date", {"", "2024-1-6"}, {}},
    };
    for (const Case& c : cases) {
        const HttpReply reply = f.Call(Endpoint::kDraw, c.function, c.params);
        // The body is a document whose data is a string holding a second document,
        // members in order, data last, holding the rows.
        const Json outer = Parse(reply);
        ASSERT_EQ(outer["errcode"], "0") << reply.body;
        ASSERT_TRUE(outer["data"].is_string());
        // The outer data is a string, so it is parsed a second time.
        const Json inner = Json::parse(outer["data"].get<std::string>());
        std::vector<std::string> members;
        for (const auto& [name, value] : inner.items()) members.push_back(name);
        EXPECT_EQ(members, (std::vector<std::string>{"errcode", "msg", "data"}));

        // Rows are each joined by JoinDrawRow and separated by CRLF, with no separator after the
        // last.
        std::string expected;
        for (const DrawRow& row : c.expected) {
            if (!expected.empty()) expected += "\r\n";
            expected += JoinDrawRow(row);
        }
        EXPECT_EQ(inner["data"], expected);
        // CutDrawList reads the raw body directly and must agree with the parsed route.
        EXPECT_EQ(test::CutDrawList(reply.body), expected) << c.function << " " << c.params[1];
    }
    // Asking for 50 gives exactly 50 lines.
    EXPECT_EQ(SplitText(test::CutDrawList(f.Call(Endpoint::kDraw, "select_draw", {"", "50"}).body),
                        "\r\n")
                  .size(),
              50u);
}

TEST(AppService, GetInitAndGetForecastAnswerTheirPayloads) {
    ServiceFixture f;
    const Json init = ServiceFixture::OpenedData(f.Call(Endpoint::kDraw, "getInit", {"tok"}));
    // The fixture keeps the default config, so getInit must return the default schedule text.
    EXPECT_EQ(init["data"], AppServiceConfig{}.scheduleText);

    // Plain data: an object with one text per key; Chinese keys travel escaped.
    const HttpReply reply =
        f.Call(Endpoint::kDraw, "getforecast", {"", "20240105043", "和值大小", "k2", "k2"});
    const Json forecast = Parse(reply)["data"];
    ASSERT_TRUE(forecast.is_object()) << reply.body;
    EXPECT_EQ(forecast.size(), 2u);
    for (const char* key : {"和值大小", "k2"}) {
        EXPECT_TRUE(forecast[key] == "大" || forecast[key] == "小") << forecast.dump();
    }
    // Two identical calls give identical bodies, so the forecast for a period and key does not
    // vary between calls.
    EXPECT_EQ(f.Call(Endpoint::kDraw, "getforecast", {"", "20240105043", "和值大小"}).body,
              f.Call(Endpoint::kDraw, "getforecast", {"", "20240105043", "和值大小"}).body);
    // An empty period with no keys is still answered, with empty data, unlike the missing period
    // that gets 8 below.
    EXPECT_TRUE(Parse(f.Call(Endpoint::kDraw, "getforecast", {"", ""}))["data"].empty());
}

TEST(AppService, RefusesBadRequestsWithACodeAndAMessage) {
    ServiceFixture f;
    const std::string key = f.Key();
    const std::string good = CallBody(key, "init", {});
    // "DATA=" is five characters, so substr(5) leaves the hex. Toggling the last digit between A
    // and B keeps valid hex of the same length but changes the sealed bytes, which must then fail
    // to open (3).
    std::string unsealedHex = good.substr(5);
    unsealedHex.back() = unsealedHex.back() == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        Endpoint endpoint;
        std::string body;
        const char* errcode;
    };
    // Two leading parameters plus 35000 keys make 35002 parameters.
    std::vector<std::string> manyKeys = {"", "20240105043"};
    for (int i = 0; i < 35000; ++i) manyKeys.push_back(std::string("k").append(std::to_string(i)));
    // Four expected members plus 13 extra make 17.
    std::string manyMembers = R"({"rand":"1","funname":"init","appid":"2111","param":[])";
    for (int i = 0; i < 13; ++i) manyMembers += ",\"m" + std::to_string(i) + "\":1";
    manyMembers += "}";
    // Codes the cases expect: 1 malformed form, 2 DATA not even-length hex, 3 sealed text that
    // does not open into a JSON object, 4 a member missing or ill-typed, 5 another app id, 6
    // unknown function, 7 function at the wrong endpoint, 8 bad parameters, 9 size limits. rand 0
    // is accepted. 64 parameters pass and 65 are refused.
    const Case cases[] = {
        {"no body", Endpoint::kInit, "", "1"},
        {"no DATA field", Endpoint::kInit, "X=1&Y=2", "1"},
        {"DATA in another field's value", Endpoint::kInit, "X=DATA=1", "1"},
        {"bad escape", Endpoint::kInit, "DATA=%zz", "1"},
        {"empty DATA", Endpoint::kInit, "DATA=", "2"},
        {"not hex", Endpoint::kInit, "DATA=GETRAND", "2"},
        {"odd hex", Endpoint::kInit, "DATA=ABC", "2"},
        {"garbage hex", Endpoint::kInit, "DATA=" + std::string(4096, 'F'), "3"},
        {"changed cipher text", Endpoint::kInit, "DATA=" + unsealedHex, "3"},
        {"unknown key", Endpoint::kInit, CallBody("0123456789abcdef", "init", {}), "3"},
        {"not JSON", Endpoint::kInit, CallBodyOfText(key, "init please"), "3"},
        {"JSON array", Endpoint::kInit, CallBodyOfText(key, "[1,2]"), "3"},
        {"invalid UTF-8", Endpoint::kInit,
         CallBodyOfText(key,
                        "{\"rand\":\"1\",\"funname\":\"init\",\"appid\":\"2111\","
                        "\"param\":[\"\xFF\"]}"),
         "3"},
        {"no funname", Endpoint::kInit,
         CallBodyOfText(key, "{\"rand\":\"1\",\"appid\":\"2111\",\"param\":[]}"), "4"},
        {"no param", Endpoint::kInit,
         CallBodyOfText(key, "{\"rand\":\"1\",\"funname\":\"init\",\"appid\":\"2111\"}"), "4"},
        // A missing member read beside four present ones (the document's members then
        // fill their storage): looking it up must not disturb the members already read.
        {"param misspelt", Endpoint::kInit,
         CallBodyOfText(key,
                        "{\"funname\":\"init\",\"rand\":\"1\",\"appid\":\"2111\",\"parma\":[]}"),
         "4"},
        {"rand misspelt", Endpoint::kInit,
         CallBodyOfText(key,
                        "{\"funname\":\"init\",\"param\":[],\"appid\":\"2111\",\"rnd\":\"1\"}"),
         "4"},
        {"numeric param", Endpoint::kInit,
         CallBodyOfText(key,
                        "{\"rand\":\"1\",\"funname\":\"init\",\"appid\":\"2111\",\"param\":[5]}"),
         "4"},
        {"rand zero", Endpoint::kInit, CallBody(key, "init", {}, 0), "0"},
        {"rand text", Endpoint::kInit,
         CallBodyOfText(key,
                        "{\"rand\":\"x1\",\"funname\":\"init\",\"appid\":\"2111\",\"param\":[]}"),
         "4"},
        {"huge rand", Endpoint::kInit,
         CallBodyOfText(key,
                        "{\"rand\":\"99999999999\",\"funname\":\"init\",\"appid\":\"2111\","
                        "\"param\":[]}"),
         "4"},
        {"other app", Endpoint::kInit, CallBody(key, "init", {}, 1, "2112"), "5"},
        {"app id text", Endpoint::kInit, CallBody(key, "init", {}, 1, "2111x"), "4"},
        {"unknown function", Endpoint::kDraw, CallBody(key, "drop_tables", {}), "6"},
        {"init at the data address", Endpoint::kDraw, CallBody(key, "init", {}), "7"},
        {"data at the init address", Endpoint::kInit, CallBody(key, "newestdraw", {}), "7"},
        {"no count", Endpoint::kDraw, CallBody(key, "select_draw", {""}), "8"},
        {"count zero", Endpoint::kDraw, CallBody(key, "select_draw", {"", "0"}), "8"},
        {"count text", Endpoint::kDraw, CallBody(key, "select_draw", {"", "fifty"}), "8"},
        {"bad date", Endpoint::kDraw, CallBody(key, "select_draw_date", {"", "2024-13-1"}), "8"},
        {"no period", Endpoint::kDraw, CallBody(key, "getforecast", {""}), "8"},
        // What one call may carry is bounded before any work is done for it: the
        // probe's getforecast of 35,000 keys, a parameter too long, too many members.
        {"35,000 parameters", Endpoint::kDraw, CallBody(key, "getforecast", manyKeys), "9"},
        {"65 parameters", Endpoint::kDraw,
         CallBody(key, "getforecast", std::vector<std::string>(65, "k")), "9"},
        {"64 parameters", Endpoint::kDraw,
         CallBody(key, "getforecast", std::vector<std::string>(64, "k")), "0"},
        {"long parameter", Endpoint::kDraw,
         CallBody(key, "getforecast", {"", "", std::string(1025, 'k')}), "9"},
        {"17 members", Endpoint::kInit, CallBodyOfText(key, manyMembers), "9"},
    };
    int refused = 0;
    for (const Case& c : cases) {
        const int code = std::stoi(c.errcode);
        // Expected refusals are the cases with codes 1 to 7 or 9; codes 0 and 8 do not add to the
        // count.
        if ((code >= 1 && code <= 7) || code == 9) ++refused;
        const HttpReply reply = f.service->Post(c.endpoint, c.body, kBase);
        const Json json = Parse(reply);
        ASSERT_TRUE(json.is_object()) << c.what << ": " << reply.body;
        EXPECT_EQ(json["errcode"], c.errcode) << c.what << ": " << reply.body;
        // Every refusal is still HTTP 200, with the error only in errcode.
        EXPECT_EQ(reply.status, 200) << c.what;
        if (std::string(c.errcode) != "0") {
            // A refusal carries a message and empty data.
            EXPECT_FALSE(json["msg"].get<std::string>().empty()) << c.what;
            EXPECT_EQ(json["data"], "") << c.what;
        }
    }
    // Refusals before a function is known are counted apart from the functions.
    EXPECT_EQ(Parse(f.service->Stats())["refused"], refused);
}

TEST(AppService, FaultsBreakTheRepliesTheyName) {
    struct Case {
        const char* ruleList;
        const char* function;  // "handshake" for the handshake itself
        const char* expected;  // the body, or the errcode when it starts with "errcode:"
    };
    // Each rule is kind:function. expected is a whole body, "broken" (not JSON), "errcode:N",
    // "badkey", "emptydata", "baddata", or else "unopenable".
    const Case cases[] = {
        {"empty:handshake", "handshake", ""},
        {"broken:handshake", "handshake", "broken"},
        {"refuse:handshake", "handshake", "errcode:10"},
        {"badseal:handshake", "handshake", "badkey"},
        {"empty:init", "init", ""},
        {"broken:newestdraw", "newestdraw", "broken"},
        {"refuse:select_draw", "select_draw", "errcode:10"},
        {"badseal:init", "init", "unopenable"},
        {"emptydata:init", "init", "emptydata"},
        {"baddata:newestdraw", "newestdraw", "baddata"},
        {"baddata:getforecast", "getforecast", "baddata"},
        {"emptydata:select_draw", "select_draw", "emptydata"},
    };
    for (const Case& c : cases) {
        ServiceFixture f(c.ruleList);
        const std::string function = c.function;
        // The key comes straight from the key set rather than a handshake, so handshake faults
        // cannot affect the function cases.
        const std::string key = f.keys.KeyAt(f.clock.now);
        const Endpoint endpoint = function == "init" ? Endpoint::kInit : Endpoint::kDraw;
        // One parameter list serves every function: an empty token and a period.
        const std::vector<std::string> params = {"", "20240105043"};
        const HttpReply reply =
            function == "handshake"
                ? f.service->Post(endpoint, test::HandshakeBody(), kBase)
                : f.service->Post(endpoint, CallBody(key, function, params), kBase);
        const std::string expected = c.expected;
        const Json json = Parse(reply);
        // An empty fault empties the whole body, not just data.
        if (expected.empty()) {
            EXPECT_EQ(reply.body, "") << c.ruleList;
        } else if (expected == "broken") {
            EXPECT_TRUE(json.is_discarded()) << c.ruleList << ": " << reply.body;
        } else if (expected.rfind("errcode:", 0) == 0) {
            EXPECT_EQ(json["errcode"], expected.substr(8)) << c.ruleList;
        } else if (expected == "badkey") {
            EXPECT_EQ(json["errcode"], "0");
            EXPECT_NE(test::KeyOfHandshakeReply(reply.body), key) << c.ruleList;
        } else {
            ASSERT_EQ(json["errcode"], "0") << c.ruleList << ": " << reply.body;
            // Only init and newestdraw seal their data. The other functions' data is plain and is
            // read as it stands.
            const bool sealed = function == "init" || function == "newestdraw";
            const std::string data = json["data"].get<std::string>();
            const std::string opened = sealed ? OpenData(data, 4821) : data;
            if (expected == "emptydata") {
                EXPECT_EQ(data, "") << c.ruleList;
            } else if (expected == "baddata") {
                EXPECT_EQ(opened, "abc") << c.ruleList;
            } else {
                // The remaining kind: the data opens, but not into JSON.
                EXPECT_TRUE(Json::parse(opened, nullptr, false).is_discarded()) << c.ruleList;
            }
        }
    }
}

// The shape faults change the number of fields and nothing else.
TEST(AppService, ShapeFaultsChangeTheFieldsOfTheNewestDrawAndTheFirstListRow) {
    ServiceFixture plain;
    const std::vector<std::string> healthy =
        SplitText(ServiceFixture::OpenedData(plain.Call(Endpoint::kDraw, "newestdraw"))["data"]
                      .get<std::string>(),
                  "| |");
    ASSERT_EQ(healthy.size(), 8u);
    struct Case {
        const char* ruleList;
        std::vector<std::string> fields;
    };
    // seven drops the last field, nine repeats it, and undated replaces the last field, the next
    // draw's time, with text that is not a date.
    std::vector<std::string> seven(healthy.begin(), healthy.end() - 1);
    std::vector<std::string> nine = healthy;
    nine.push_back(healthy.back());
    std::vector<std::string> undated = healthy;
    undated.back() = "不是日期";
    for (const Case& c :
         {Case{"fewerfields:newestdraw", seven}, Case{"morefields:newestdraw", nine},
          Case{"baddate:newestdraw", undated}}) {
        ServiceFixture f(c.ruleList);
        const Json payload = ServiceFixture::OpenedData(f.Call(Endpoint::kDraw, "newestdraw"));
        ASSERT_TRUE(payload.is_object()) << c.ruleList;
        EXPECT_EQ(SplitText(payload["data"].get<std::string>(), "| |"), c.fields) << c.ruleList;
    }

    const std::vector<std::string> rows = SplitText(
        test::CutDrawList(plain.Call(Endpoint::kDraw, "select_draw", {"", "3"}).body), "\r\n");
    ASSERT_EQ(rows.size(), 3u);
    // The seed is the last "|+|" field of the first row.
    const std::string seed = SplitText(rows[0], "|+|").back();
    struct ListCase {
        const char* ruleList;
        const char* function;
        std::string firstRow;
    };
    // fewerfields drops the first row's last field and morefields appends another seed. Rows 1 and
    // 2 must stay unchanged, so the fault touches only the first row.
    for (const ListCase& c :
         {ListCase{"fewerfields:select_draw", "select_draw",
                   rows[0].substr(0, rows[0].rfind("|+|"))},
          ListCase{"morefields:select_draw", "select_draw", rows[0] + "|+|" + seed}}) {
        ServiceFixture f(c.ruleList);
        const std::vector<std::string> cut = SplitText(
            test::CutDrawList(f.Call(Endpoint::kDraw, c.function, {"", "3"}).body), "\r\n");
        EXPECT_EQ(cut, (std::vector<std::string>{c.firstRow, rows[1], rows[2]})) << c.ruleList;
    }
    ServiceFixture dated("fewerfields:select_draw_date");
    const std::vector<std::string> day = SplitText(
        test::CutDrawList(dated.Call(Endpoint::kDraw, "select_draw_date", {"", "2024-1-5"}).body),
        "\r\n");
    ASSERT_FALSE(day.empty());
    // On the date list too, only the first row loses a field; the second keeps its five.
    EXPECT_EQ(SplitText(day[0], "|+|").size(), 4u);
    EXPECT_EQ(SplitText(day[1], "|+|").size(), 5u);
}

TEST(AppService, RefusesInitTheFirstTimesThenAnswersAndCountsEveryCall) {
    // Rules are comma-separated. refuse:init=2 refuses the first two init calls with 10, and
    // slow:init=250 puts 250 in every reply's delayMs.
    ServiceFixture f("refuse:init=2,slow:init=250");
    std::vector<std::string> codes;
    for (int i = 0; i < 3; ++i) {
        const HttpReply reply = f.Call(Endpoint::kInit, "init");
        EXPECT_EQ(reply.delayMs, 250);
        codes.push_back(Parse(reply)["errcode"]);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"10", "10", "0"}));
    const Json stats = Parse(f.service->Stats());
    // init counts all three calls, including the fault-refused ones. handshake 3 comes from the
    // Key call inside each Call. refused stays 0 because fault refusals are not counted there.
    EXPECT_EQ(stats["init"], 3);
    EXPECT_EQ(stats["handshake"], 3);
    EXPECT_EQ(stats["refused"], 0);
}

TEST(AppService, PagesAndTheirFaults) {
    {
        ServiceFixture f;
        const HttpReply advert = f.service->AdvertPage();
        EXPECT_EQ(advert.contentType, "text/html; charset=utf-8");
        EXPECT_NE(advert.body.find("<html lang=\"zh-CN\">"), std::string::npos);
        // The page is shown without being loaded again: it names no draw that would go
        // stale, only the schedule in force.
        EXPECT_EQ(advert.body.find("20240105"), std::string::npos);
        EXPECT_EQ(advert.body.find("最新开奖："), std::string::npos);
        EXPECT_EQ(advert.body.find("下期期号"), std::string::npos);
        EXPECT_NE(advert.body.find("每 10 分钟开奖一次"), std::string::npos);
        EXPECT_NE(advert.body.find("彩票有风险，投注需谨慎！"), std::string::npos);
        // The download is the fixture's updateBytes, served as octet-stream.
        EXPECT_EQ(f.service->UpdateDownload().Bytes(), "UPDATE-BYTES");
        EXPECT_EQ(f.service->UpdateDownload().contentType, "application/octet-stream");
    }
    // =1 limits the empty fault to the first newphase reply, so the second is whole again.
    ServiceFixture f("empty:newphase=1,broken:update,refuse:advert");
    EXPECT_EQ(f.service->NewestPeriod().body, "");
    EXPECT_EQ(f.service->NewestPeriod().body, "20240105042");
    // The broken update keeps the first 6 of the 12 payload bytes.
    EXPECT_EQ(f.service->UpdateDownload().Bytes(), "UPDATE");
    EXPECT_EQ(f.service->AdvertPage().status, 503);
    const Json stats = Parse(f.service->Stats());
    // newphase counts both replies, faulted or not.
    EXPECT_EQ(stats["newphase"], 2);
    EXPECT_EQ(stats["update"], 1);
}

TEST(AppService, HttpRefusalsKeepTheProtocolShape) {
    // Statuses map to errcodes: 413 and 431 share 9 with the size limits, 400 and 408 share 1 with
    // malformed forms, 404 gives 11 and 500 gives 12, and each body stays a protocol document.
    for (const auto& [status, errcode] : std::vector<std::pair<int, std::string>>{
             {404, "11"}, {413, "9"}, {431, "9"}, {400, "1"}, {408, "1"}, {500, "12"}}) {
        const HttpReply reply = AppService::HttpRefusal(status);
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(Parse(reply)["errcode"], errcode);
    }
}

}  // namespace
}  // namespace veltra
