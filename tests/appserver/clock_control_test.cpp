/*
 * Checks ClockControl::Move against a table of content types and bodies, each on a fresh
 * FrozenClock set to 1000 seconds. A JSON body holding exactly one of now or advance moves the
 * clock, and anything else leaves it at 1000. Read then reports the clock's value as a string
 * under data.
 */
#include "appserver/clock_control.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltra {
namespace {

TEST(ClockControl, SetsOrMovesTheFrozenClockAndRefusesAnythingElse) {
    constexpr const char* kJson = "application/json";
    struct Case {
        const char* contentType;
        const char* body;
        int status;
        const char* errcode;
        int64_t after;
    };
    // Status 200 with errcode "8" marks a body refused after its content type was accepted. 415 is
    // kept for content types other than JSON, which is matched without regard to case or
    // parameters. advance -1000 from 1000 lands on 0 and is taken; -1001 would go below 0 and is
    // refused.
    const Case cases[] = {
        {kJson, R"({"now":5000})", 200, "0", 5000},
        {"Application/JSON; charset=utf-8", R"({"now":5000})", 200, "0", 5000},
        {kJson, R"({"advance":600})", 200, "0", 1600},
        {kJson, R"({"advance":-1000})", 200, "0", 0},
        {kJson, R"({"advance":-1001})", 200, "8", 1000},
        {kJson, R"({"now":-1})", 200, "8", 1000},
        {kJson, R"({"now":253402300800})", 200, "8", 1000},
        {kJson, R"({"now":"5000"})", 200, "8", 1000},
        {kJson, R"({"now":5000,"advance":1})", 200, "8", 1000},
        {kJson, R"({"later":1})", 200, "8", 1000},
        {kJson, "now=5000", 200, "8", 1000},
        {kJson, "", 200, "8", 1000},
        // The forms a web page can send to any site without asking first.
        {"application/x-www-form-urlencoded", "now=5000", 415, "8", 1000},
        {"text/plain", R"({"now":5000})", 415, "8", 1000},
        {"multipart/form-data; boundary=x", R"({"now":5000})", 415, "8", 1000},
        {"", R"({"now":5000})", 415, "8", 1000},
    };
    for (const Case& c : cases) {
        FrozenClock clock(1000);
        ClockControl control(clock);
        const HttpReply reply = control.Move(c.contentType, c.body);
        const nlohmann::json body = nlohmann::json::parse(reply.body);
        EXPECT_EQ(reply.status, c.status) << c.contentType << " " << c.body;
        EXPECT_EQ(body["errcode"], c.errcode) << c.contentType << " " << c.body;
        EXPECT_EQ(clock.NowUnixSeconds(), c.after) << c.body;
        EXPECT_EQ(nlohmann::json::parse(control.Read().body)["data"], std::to_string(c.after));
    }
}

}  // namespace
}  // namespace veltra
