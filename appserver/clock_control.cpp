// The /clock address of a server started with --now.
#include "appserver/clock_control.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "base/text_case.h"

namespace veltra {
namespace {

using Json = nlohmann::ordered_json;

// 9999-12-31 23:59:59 UTC: the last instant with a four-digit year.
constexpr int64_t kLatest = 253402300799;

// Every refusal has the same shape: the given HTTP status, errcode "8" as a string, a message
// naming the two accepted bodies, and empty data.
HttpReply Refused(int status) {
    HttpReply reply;
    reply.status = status;
    reply.body = Json{
        {"errcode", "8"},
        {"msg", "参数错误：以 application/json 发送 {\"now\":秒数} 或 {\"advance\":秒数}"},
        {"data", ""}}.dump();
    return reply;
}

// The seconds go out as decimal text in data, not as a JSON number, beside errcode "0".
HttpReply Seconds(int64_t unixSeconds) {
    HttpReply reply;
    reply.body =
        Json{{"errcode", "0"}, {"msg", "ok"}, {"data", std::to_string(unixSeconds)}}.dump();
    return reply;
}

// "application/json", whatever the letter case and parameters (charset=...).
bool IsJsonType(std::string_view contentType) {
    // Only the part before the first ';' is compared, with blanks and tabs removed anywhere in it,
    // so "Application/JSON ; charset=utf-8" matches.
    const std::string_view type = contentType.substr(0, contentType.find(';'));
    std::string compact;
    for (const char c : type) {
        if (c != ' ' && c != '\t') compact += c;
    }
    return EqualsNoCase(compact, "application/json");
}

std::optional<int64_t> Bounded(const nlohmann::json& value) {
    // Only integer JSON numbers pass: 1.5 or "10" are refused. Bounding by ±kLatest keeps the sum
    // of the clock and a step far inside int64_t.
    if (!value.is_number_integer()) return std::nullopt;
    const int64_t number = value.get<int64_t>();
    if (number < -kLatest || number > kLatest) return std::nullopt;
    return number;
}

}  // namespace

HttpReply ClockControl::Read() const {
    return Seconds(clock.NowUnixSeconds());
}

HttpReply ClockControl::Move(std::string_view contentType, std::string_view body) {
    if (!IsJsonType(contentType)) return Refused(415);
    // Parsing without exceptions: a malformed body yields a discarded value, which is not an
    // object and so is refused below.
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    // Exactly one member: {"now":1,"advance":2} is refused instead of picking one of them.
    if (!request.is_object() || request.size() != 1) return Refused(200);
    // Starting from the current reading makes "advance" relative to it.
    int64_t target = clock.NowUnixSeconds();
    if (request.contains("now")) {
        const std::optional<int64_t> now = Bounded(request["now"]);
        if (!now) return Refused(200);
        target = *now;
    } else if (request.contains("advance")) {
        const std::optional<int64_t> step = Bounded(request["advance"]);
        if (!step) return Refused(200);
        target += *step;
    } else {
        return Refused(200);
    }
    // The result must lie in 0..kLatest: at 100, {"advance":-200} gives -100 and is refused.
    if (target < 0 || target > kLatest) return Refused(200);
    // The clock is set only after every check passed, so a refused request leaves it unchanged.
    clock.Set(target);
    return Seconds(target);
}

}  // namespace veltra
