// Request decoding, the functions and the faults of the application server.
#include "appserver/app_service.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "appserver/clock_control.h"
#include "base/civil_time.h"
#include "base/md5_hex.h"
#include "base/text_split.h"
#include "server/envelope_codec.h"
#include "server/hex_text.h"
#include "server/rc4_cipher.h"
#include "server/url_escape.h"

namespace veltra {
namespace {

using Json = nlohmann::ordered_json;
// Request documents are only read, never written back: a sorted object makes every
// member lookup and every member added while parsing logarithmic, where the ordered
// one searches all members each time (quadratic in a document of many members).
using RequestJson = nlohmann::json;

// Refusal codes; "0" is success and "9999" belongs to the client's own errors.
constexpr const char* kNoData = "1";
// Each refusal code goes out as a string in the errcode member, and Post, Dispatch and HttpRefusal
// pick among them. A client can tell which stage failed: 2 to 4 for the request's encoding, 5 to 8
// for its content, 9 for size, 10 for a busy fault, 11 and 12 for HTTP-level and internal
// refusals.
constexpr const char* kNotHex = "2";
constexpr const char* kUndecryptable = "3";
constexpr const char* kBadDocument = "4";
constexpr const char* kUnknownApp = "5";
constexpr const char* kUnknownFunction = "6";
constexpr const char* kWrongAddress = "7";
constexpr const char* kBadParameter = "8";
constexpr const char* kTooLarge = "9";
constexpr const char* kBusy = "10";
constexpr const char* kNoSuchAddress = "11";
constexpr const char* kInternal = "12";

// The body a "broken" fault sends: JSON cut off in the middle.
constexpr const char* kBrokenJson = "{\"errcode\":\"0\",\"msg\":\"ok\",\"data\":";
// Data that is not JSON, for the "baddata" fault.
constexpr const char* kNotJson = "abc";

// The output is compact (indent -1) and keeps non-ASCII text as UTF-8 (ensure_ascii false).
// Invalid UTF-8 in any string is replaced instead of making dump throw.
std::string Dump(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Every JSON answer is built in this one envelope, with errcode, msg and data in that order, since
// ordered_json keeps insertion order. Status and content type are left as HttpReply has them.
HttpReply JsonReply(const std::string& errcode, const std::string& msg, Json data) {
    HttpReply reply;
    reply.body = Dump(Json{{"errcode", errcode}, {"msg", msg}, {"data", std::move(data)}});
    return reply;
}

// A success whose data is hexadecimal text, written directly: no character of it or of
// the message (one of ours, without quotes or backslashes) needs escaping.
HttpReply HexDataReply(std::string_view msg, std::string_view hex) {
    HttpReply reply;
    // The fixed text around msg and hex is 34 bytes, so 40 is enough to build the whole body in
    // one allocation. msg.size() counts UTF-8 bytes, not characters.
    reply.body.reserve(hex.size() + msg.size() + 40);
    reply.body.append("{\"errcode\":\"0\",\"msg\":\"").append(msg).append("\",\"data\":\"");
    reply.body.append(hex).append("\"}");
    return reply;
}

// True for a non-empty text of an even number of hexadecimal digits.
bool IsHexText(std::string_view text) {
    // Odd lengths are refused because the text must come in pairs of digits. Both letter cases
    // pass.
    if (text.empty() || text.size() % 2 != 0) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

HttpReply Refusal(const char* errcode, const std::string& msg) {
    // A refusal carries an empty string as data, not null, so the data member is always a string
    // here.
    return JsonReply(errcode, msg, "");
}

// The value of a form field, percent-escapes undone; nullopt when absent or malformed.
std::optional<std::string> FormField(std::string_view body, std::string_view name) {
    // A piece matches only when the name is at its very start and '=' follows, so "DATAX=1" or a
    // bare "DATA" never match. The first matching piece wins. A malformed escape in that piece
    // yields nullopt without trying later pieces.
    for (const std::string& piece : SplitText(body, "&")) {
        if (piece.size() > name.size() && piece.compare(0, name.size(), name) == 0 &&
            piece[name.size()] == '=') {
            return UrlUnescape(std::string_view(piece).substr(name.size() + 1));
        }
        if (piece == std::string(name) + "=") return std::string();
    }
    return std::nullopt;
}

// A member of a request document, null when it is missing. Looked up without adding
// it: the members live in one vector, and adding one could move those already read.
const RequestJson& MemberOf(const RequestJson& document, const char* name) {
    // One shared null is returned by reference and callers only read it. Its type checks
    // (is_string, is_array) fail, so a missing member is treated like a member of the wrong type.
    static const RequestJson kMissing;
    const auto found = document.find(name);
    return found == document.end() ? kMissing : *found;
}

// A whole text that is a decimal integer (optional sign), or a JSON integer.
std::optional<int64_t> IntegerMember(const RequestJson& value) {
    // A JSON float such as 5.0 is refused. Strings go through from_chars, which rejects spaces, a
    // lone sign and values out of int64 range. The end check then rejects trailing text: "+42"
    // gives 42, while "42x" and "" give nullopt.
    if (value.is_number_integer()) return value.get<int64_t>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    // from_chars accepts no leading '+', so one '+' is skipped here. A '-' is left for from_chars
    // to read.
    const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    int64_t number = 0;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// The separator goes only between fields: {"a","b"} with "| |" gives "a| |b", and an empty list
// gives an empty text.
std::string JoinFields(const std::vector<std::string>& fields, std::string_view separator) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += separator;
        text += fields[i];
    }
    return text;
}

// Escapes the characters that can end an element or a double-quoted attribute. Single quotes are
// left as they are.
std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// A decoded call request.
struct AppService::Call {
    // funname selects the function in Dispatch. rand is the client's number, held within
    // ±999999999 by Post, and the reply is sealed for it. params holds every param entry as text;
    // the functions below read from index 1 onward.
    std::string funname;
    int64_t rand = 0;
    std::vector<std::string> params;
};

// What a function answers before faults are applied: a refusal (errcode set), or
// success with either a payload sealed for the call's rand or plain data.
struct AppService::Outcome {
    // A non-empty errcode makes Dispatch refuse with kBadParameter and msg, whatever errcode
    // holds. Otherwise msg becomes the reply's msg, and sealed chooses between sealedPayload
    // (sealed for rand) and plainData.
    std::string errcode;
    std::string msg;
    bool sealed = false;
    std::string sealedPayload;
    Json plainData;
};

// updateFile is built from this->config, which was already moved in above; the parameter config is
// moved-from by then. This relies on config being declared before updateFile, since members
// initialise in declaration order. Each download reply then points at these same bytes.
AppService::AppService(Clock& clock, const DrawSource& draws, const HandshakeKeys& keys,
                       FaultPlan& faults, AppServiceConfig config)
    : clock(clock),
      draws(draws),
      keys(keys),
      faults(faults),
      config(std::move(config)),
      updateFile(std::make_shared<const std::string>(std::move(this->config.updateBytes))) {}

// A linear scan of kCounted, so a target not in the list counts nothing. The counters are atomic
// (Stats calls load()), so server threads may count at the same time.
void AppService::Count(std::string_view target) {
    for (size_t i = 0; i < kCounted.size(); ++i) {
        if (target == kCounted[i]) ++counts[i];
    }
}

// The steps run in this order: find DATA, answer a handshake, check the hex, decrypt, check the
// sizes, check the members' shapes, check appid, then dispatch. Every refusal before dispatch is
// counted as "refused". An exception from any step becomes errcode 12 and is not counted.
HttpReply AppService::Post(Endpoint endpoint, std::string_view body, std::string_view baseUrl) {
    try {
        const std::optional<std::string> data = FormField(body, "DATA");
        if (!data) {
            Count("refused");
            return Refusal(kNoData, "请求缺少DATA字段");
        }
        // A DATA beginning with "GETRAND?" is a key request. Whatever follows the prefix is
        // ignored, and neither the hex check nor decryption applies.
        if (data->rfind("GETRAND?", 0) == 0) return Handshake();
        if (!IsHexText(*data)) {
            Count("refused");
            return Refusal(kNotHex, "请求数据不是十六进制文本");
        }
        const int64_t now = clock.NowUnixSeconds();
        std::optional<RequestJson> document;
        // Each key accepted at this moment is tried in turn. A key is taken only when its text
        // decrypts, unescapes and parses as a JSON object; any other result moves on to the next
        // key. parse with allow_exceptions false returns a discarded value instead of throwing.
        for (const std::string& key : keys.AcceptedAt(now)) {
            const std::optional<std::string> escaped = DecryptRequest(*data, key);
            if (!escaped) continue;
            const std::optional<std::string> text = UrlUnescape(*escaped);
            if (!text) continue;
            RequestJson parsed = RequestJson::parse(*text, nullptr, false);
            if (parsed.is_object()) {
                document = std::move(parsed);
                break;
            }
        }
        if (!document) {
            Count("refused");
            return Refusal(kUndecryptable, "请求无法解密，握手密钥无效或已过期");
        }
        const RequestJson& params = MemberOf(*document, "param");
        // Sizes are checked before any member is converted: the members of the whole document and
        // the entries of param, each against its configured bound. The per-entry byte bound
        // follows once all entries are known to be strings.
        if (document->size() > static_cast<size_t>(config.maxMembers) ||
            (params.is_array() && params.size() > static_cast<size_t>(config.maxParams))) {
            Count("refused");
            return Refusal(kTooLarge, "请求过大");
        }
        Call call;
        const RequestJson& funname = MemberOf(*document, "funname");
        const std::optional<int64_t> rand = IntegerMember(MemberOf(*document, "rand"));
        const std::optional<int64_t> appid = IntegerMember(MemberOf(*document, "appid"));
        // rand must fit nine digits with a sign: 999999999 passes, while 1000000000 is refused
        // with errcode 4.
        bool wellFormed = funname.is_string() && params.is_array() && rand && appid &&
                          *rand >= -999999999 && *rand <= 999999999;
        if (wellFormed) {
            // Once one entry is not a string the flag stays false and no later entry is copied,
            // though the loop still runs to the end.
            for (const RequestJson& param : params) {
                if (!param.is_string()) wellFormed = false;
                if (wellFormed) call.params.push_back(param.get<std::string>());
            }
        }
        // This runs only on a well-formed document. A document that is both malformed and holds a
        // long entry therefore gets errcode 4, not 9.
        if (wellFormed &&
            std::any_of(call.params.begin(), call.params.end(),
                        [this](const std::string& p) { return p.size() > config.maxParamBytes; })) {
            Count("refused");
            return Refusal(kTooLarge, "请求过大");
        }
        if (!wellFormed) {
            Count("refused");
            return Refusal(kBadDocument, "请求缺少必需的成员或成员类型错误");
        }
        // appid is checked after the document's shape, so a malformed document with an unknown
        // appid gets errcode 4.
        if (*appid != config.applicationId) {
            Count("refused");
            return Refusal(kUnknownApp, "未知的应用：" + std::to_string(*appid));
        }
        call.funname = funname.get<std::string>();
        call.rand = *rand;
        return Dispatch(endpoint, call, baseUrl);
    } catch (const std::exception&) {
        // Any std::exception thrown while decoding or answering becomes errcode 12. Status and
        // delay are left as a fresh reply has them.
        return Refusal(kInternal, "服务器内部错误");
    }
}

// Answers with the key in force now, sealed by SealHandshakeKey. A handshake fault replaces the
// body with a busy refusal, cut-off JSON, or hex of Rc4 output under a different text. Any other
// fault kind, kEmpty included, leaves the body empty. The fault's delay is carried in every case.
HttpReply AppService::Handshake() {
    Count("handshake");
    const FaultPlan::Action action = faults.Take("handshake");
    const std::string key = keys.KeyAt(clock.NowUnixSeconds());
    HttpReply reply;
    if (!action.fault) {
        reply = HexDataReply("获取成功", SealHandshakeKey(key));
    } else if (*action.fault == FaultKind::kRefuse) {
        reply = Refusal(kBusy, "服务器繁忙，请稍后再试");
    } else if (*action.fault == FaultKind::kBroken) {
        reply.body = kBrokenJson;
    } else if (*action.fault == FaultKind::kBadSeal) {
        reply = JsonReply("0", "获取成功", BytesToHex(Rc4("not the envelope key", key)));
    }  // kEmpty: the empty body
    reply.delayMs = action.delayMs;
    return reply;
}

// Known names split into init, served only at the init address, and the data functions, served
// only at the draw address. A name at the wrong address gets errcode 7. Only after both checks is
// the call counted and FaultPlan::Take called, so refused calls never reach the fault plan.
HttpReply AppService::Dispatch(Endpoint endpoint, const Call& call, std::string_view baseUrl) {
    const std::string& name = call.funname;
    const bool isInit = name == "init";
    const bool isData = name == "newestdraw" || name == "select_draw" ||
                        name == "select_draw_date" || name == "getInit" || name == "getforecast";
    if (!isInit && !isData) {
        Count("refused");
        return Refusal(kUnknownFunction, "未知的功能：" + name);
    }
    if (isInit != (endpoint == Endpoint::kInit)) {
        Count("refused");
        return Refusal(kWrongAddress,
                       isInit ? "初始化不在数据地址提供" : "数据功能不在初始化地址提供");
    }
    Count(name);
    const FaultPlan::Action action = faults.Take(name);
    HttpReply reply;
    reply.delayMs = action.delayMs;
    // Refuse, empty and broken faults answer before any function runs. The other kinds reach the
    // functions, which apply the field faults, or the data handling below.
    if (action.fault == FaultKind::kRefuse) {
        HttpReply refusal = Refusal(kBusy, "服务器繁忙，请稍后再试");
        refusal.delayMs = action.delayMs;
        return refusal;
    }
    if (action.fault == FaultKind::kEmpty) return reply;
    if (action.fault == FaultKind::kBroken) {
        reply.body = kBrokenJson;
        return reply;
    }

    Outcome outcome;
    if (isInit) {
        // A non-empty publicUrl replaces the request's base URL in every address that Init hands
        // out.
        outcome = Init(config.publicUrl.empty() ? baseUrl : std::string_view(config.publicUrl));
    } else if (name == "newestdraw") {
        outcome = NewestDraw(action.fault);
    } else if (name == "select_draw") {
        outcome = SelectDraw(call, action.fault);
    } else if (name == "select_draw_date") {
        outcome = SelectDrawDate(call, action.fault);
    } else if (name == "getInit") {
        outcome = GetInit();
    } else {
        outcome = GetForecast(call);
    }
    if (!outcome.errcode.empty()) {
        // A parameter refusal keeps the fault's delay but ignores its kind.
        HttpReply refusal = Refusal(kBadParameter, outcome.msg);
        refusal.delayMs = action.delayMs;
        return refusal;
    }

    // With no fault, a sealed payload takes the short path: the sealed hex is written straight
    // into the body without building JSON.
    if (!action.fault && outcome.sealed) {
        HttpReply sealed = HexDataReply(outcome.msg, SealData(outcome.sealedPayload, call.rand));
        sealed.delayMs = action.delayMs;
        return sealed;
    }
    Json data;
    // Empty data becomes an empty string. Bad data becomes "abc", sealed when the function seals,
    // so it opens but is not JSON. Bad seal seals with rand + 1, so the client's rand does not
    // open it; for a plain function it seals an empty payload. Field faults land in the last two
    // branches and are handled normally.
    if (action.fault == FaultKind::kEmptyData) {
        data = "";
    } else if (action.fault == FaultKind::kBadData) {
        data = outcome.sealed ? SealData(kNotJson, call.rand) : std::string(kNotJson);
    } else if (action.fault == FaultKind::kBadSeal) {
        data = SealData(outcome.sealedPayload, call.rand + 1);
    } else if (outcome.sealed) {
        data = SealData(outcome.sealedPayload, call.rand);
    } else {
        data = std::move(outcome.plainData);
    }
    reply.body = Dump(Json{{"errcode", "0"}, {"msg", outcome.msg}, {"data", std::move(data)}});
    return reply;
}

// Hands out the addresses of the other endpoints under base, with the version from config. A
// source member is added only when config.origin is set. Its file, feed and newest-age entries are
// added only when known: non-empty, or an age of at least 0.
AppService::Outcome AppService::Init(std::string_view baseUrl) {
    const std::string base(baseUrl);
    Json payload = {{"drawurl", base + kDrawPath},
                    {"newphase", base + kNewPhasePath},
                    {"advert1", base + kAdvertPath},
                    {"advert2", ""},
                    {"version", config.version},
                    {"proupurl", base + kUpdatePath},
                    {"seo", ""}};
    if (config.origin) {
        const DrawOrigin origin = config.origin();
        Json source = {{"kind", origin.kind}};
        if (!origin.file.empty()) source["file"] = origin.file;
        if (!origin.feed.empty()) {
            source["feed"] = origin.feed;
            source["feedanswering"] = origin.feedAnswering;
        }
        if (origin.newestAge >= 0) source["newestage"] = origin.newestAge;
        payload["source"] = std::move(source);
    }
    Outcome outcome;
    outcome.msg = "初始化成功";
    outcome.sealed = true;
    outcome.sealedPayload = Dump(payload);
    return outcome;
}

// Eight fields, the newest draw and then the coming draw, are joined by "| |". They are wrapped in
// an inner errcode/msg/data document that is sealed whole. The field faults drop the last field
// (seven), repeat it (nine), or replace the coming draw time with text that is not a date.
AppService::Outcome AppService::NewestDraw(std::optional<FaultKind> fault) {
    const int64_t now = clock.NowUnixSeconds();
    const DrawRow newest = draws.Newest(now);
    const DrawRow coming = draws.Coming(now);
    std::vector<std::string> fields = {newest.tag,     newest.period,  newest.drawTime,
                                       newest.numbers, newest.seed,    coming.tag,
                                       coming.period,  coming.drawTime};
    if (fault == FaultKind::kFewerFields) {
        fields.pop_back();
    } else if (fault == FaultKind::kMoreFields) {
        fields.push_back(coming.drawTime);
    } else if (fault == FaultKind::kBadDate) {
        fields.back() = "不是日期";
    }
    const std::string text = JoinFields(fields, "| |");
    Outcome outcome;
    outcome.msg = "获取成功";
    outcome.sealed = true;
    outcome.sealedPayload = Dump(Json{{"errcode", "0"}, {"msg", "获取成功"}, {"data", text}});
    return outcome;
}

namespace {

// The draw list as the data member carries it: a JSON document in a string, whose own
// data member, last, holds the rows joined by CR LF. A misshapen-rows fault takes the
// last field from the first row or gives it a sixth.
Json NestedDrawList(const std::vector<DrawRow>& rows, std::optional<FaultKind> fault) {
    // Returns a JSON string, not an object, so the outer dump escapes the inner document and data
    // holds text like "{\"errcode\":...}".
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const DrawRow& row : rows) lines.push_back(JoinDrawRow(row));
    if (!lines.empty() && fault == FaultKind::kFewerFields) {
        // Cuts the first row at its last "|+|", removing its final field. The opposite fault
        // appends the row's seed as an extra field.
        lines.front().resize(lines.front().rfind("|+|"));
    } else if (!lines.empty() && fault == FaultKind::kMoreFields) {
        lines.front() += "|+|" + rows.front().seed;
    }
    const Json inner = {{"errcode", "0"}, {"msg", "查询成功"}, {"data", JoinFields(lines, "\r\n")}};
    return Dump(inner);
}

}  // namespace

AppService::Outcome AppService::SelectDraw(const Call& call, std::optional<FaultKind> fault) {
    Outcome outcome;
    // A missing second entry, a non-integer, zero and negatives all get the parameter refusal.
    const std::optional<int64_t> count =
        call.params.size() >= 2 ? IntegerMember(call.params[1]) : std::nullopt;
    if (!count || *count < 1) {
        outcome.errcode = kBadParameter;
        outcome.msg = "参数错误：条数须为正整数";
        return outcome;
    }
    // Counts above maxDrawRows are clipped, not refused. The clipping is done in 64 bits before
    // the int cast, so a count of 10^12 against a limit of 100 asks for 100 rows rather than
    // wrapping.
    const int rows = static_cast<int>(std::min<int64_t>(*count, config.maxDrawRows));
    outcome.msg = "查询成功";
    outcome.plainData = NestedDrawList(draws.Recent(clock.NowUnixSeconds(), rows), fault);
    return outcome;
}

AppService::Outcome AppService::SelectDrawDate(const Call& call, std::optional<FaultKind> fault) {
    Outcome outcome;
    const std::optional<CivilTime> date =
        call.params.size() >= 2 ? ParseDateTime(call.params[1]) : std::nullopt;
    if (!date) {
        outcome.errcode = kBadParameter;
        outcome.msg = "参数错误：日期格式应为 年-月-日";
        return outcome;
    }
    outcome.msg = "查询成功";
    outcome.plainData = NestedDrawList(draws.OnDate(clock.NowUnixSeconds(), *date), fault);
    return outcome;
}

AppService::Outcome AppService::GetInit() {
    Outcome outcome;
    outcome.msg = "获取成功";
    outcome.sealed = true;
    outcome.sealedPayload =
        Dump(Json{{"errcode", "0"}, {"msg", "获取成功"}, {"data", config.scheduleText}});
    return outcome;
}

AppService::Outcome AppService::GetForecast(const Call& call) {
    Outcome outcome;
    if (call.params.size() < 2) {
        outcome.errcode = kBadParameter;
        outcome.msg = "参数错误：缺少期号";
        return outcome;
    }
    std::string period = call.params[1];
    // An empty period asks for the period of the coming draw.
    if (period.empty()) period = draws.Coming(clock.NowUnixSeconds()).period;
    // One member per distinct key, in the order the keys first appear (a key's value
    // depends on the key alone, so a repeated key changes nothing).
    Json values = Json::object();
    // Members are appended straight to the underlying container. Keyed insertion on ordered_json
    // would search all members for each key, and seen already keeps the keys unique.
    Json::object_t& members = values.get_ref<Json::object_t&>();
    std::unordered_set<std::string_view> seen;
    for (size_t i = 2; i < call.params.size(); ++i) {
        const std::string& key = call.params[i];
        if (!seen.insert(key).second) continue;
        // Each key's answer is the parity of the first byte of the MD5 of seed|period|key. A
        // digest starting "3a" gives 58, even, so 大; one starting "3b" gives 59, odd, so 小. The
        // same seed, period and key always give the same answer.
        const std::string digest =
            Md5Hex(std::to_string(config.forecastSeed) + "|" + period + "|" + key);
        members.Container::emplace_back(
            key, ParseNumber(digest.substr(0, 2), kBase16) % 2 == 0 ? "大" : "小");
    }
    outcome.msg = "获取成功";
    outcome.plainData = std::move(values);
    return outcome;
}

// Every GET page is counted and given its fault under its own name here. Refuse becomes a plain
// 503, empty an empty body, and broken the first half of Bytes(). Each of these three drops the
// file, so only the body is sent. Other fault kinds change only the delay.
HttpReply AppService::Page(std::string_view target, HttpReply reply) {
    Count(target);
    const FaultPlan::Action action = faults.Take(target);
    reply.delayMs = action.delayMs;
    if (action.fault == FaultKind::kRefuse) {
        reply.status = 503;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = "服务暂不可用";
    } else if (action.fault == FaultKind::kEmpty) {
        reply.body.clear();
    } else if (action.fault == FaultKind::kBroken) {
        // Integer halving means 11 bytes keep 5. The cut may fall inside a multi-byte UTF-8
        // character.
        reply.body = std::string(reply.Bytes().substr(0, reply.Bytes().size() / 2));
    }
    if (action.fault == FaultKind::kRefuse || action.fault == FaultKind::kEmpty ||
        action.fault == FaultKind::kBroken) {
        reply.file.reset();
    }
    return reply;
}

HttpReply AppService::NewestPeriod() {
    HttpReply reply;
    reply.contentType = "text/plain; charset=utf-8";
    // Only the period text of the newest draw is sent, as plain text, counted and faulted under
    // "newphase".
    reply.body = draws.Newest(clock.NowUnixSeconds()).period;
    return Page("newphase", std::move(reply));
}

HttpReply AppService::AdvertPage() {
    // The program shows this page for as long as it runs and never loads it again, so
    // it holds only what stays true while shown: no newest draw, no coming period.
    HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>吉林快3 开奖信息</title>\n<style>\n"
        "body{margin:0;padding:10px 14px;font-family:sans-serif;background:#fdf6ec;color:#333}\n"
        "h1{margin:0 0 6px;font-size:17px;color:#b22222}\n"
        "p{margin:3px 0;font-size:13px}\n"
        ".note{margin-top:8px;font-size:12px;color:#888}\n"
        "</style>\n</head>\n<body>\n<h1>吉林快3 开奖信息</h1>\n<p>" +
        EscapeHtml(config.scheduleNote) +
        "</p>\n<p>最新开奖结果请看软件窗口中的开奖列表。</p>\n"
        "<p class=\"note\">彩票有风险，投注需谨慎！</p>\n</body>\n</html>\n";
    return Page("advert", std::move(reply));
}

HttpReply AppService::UpdateDownload() {
    HttpReply reply;
    reply.contentType = "application/octet-stream";
    // Points at the bytes loaded once in the constructor.
    reply.file = updateFile;
    return Page("update", std::move(reply));
}

HttpReply AppService::UpdateSignature() {
    // With no signature configured this address answers 404 and is neither counted nor faulted.
    // Otherwise it shares the "update" counter and fault with the download.
    if (config.updateSignature.empty()) return HttpRefusal(404);
    HttpReply reply;
    reply.contentType = "application/octet-stream";
    reply.body = config.updateSignature;
    return Page("update", std::move(reply));
}

HttpReply AppService::Stats() const {
    Json counters = Json::object();
    // Each counter is read on its own, so counts taken while requests run need not agree with one
    // another. Stats itself is never counted.
    for (size_t i = 0; i < kCounted.size(); ++i) counters[kCounted[i]] = counts[i].load();
    HttpReply reply;
    reply.body = Dump(counters);
    return reply;
}

HttpReply AppService::Answer(const HttpRequest& request) {
    using Method = HttpRequest::Method;
    // The query is dropped before unescaping, so an escaped "?" (%3F) stays part of the path.
    const std::string_view escaped = request.target.substr(0, request.target.find('?'));
    // A malformed escape leaves the path as it is (it then names no address).
    const std::string path = UrlUnescape(escaped).value_or(std::string(escaped));
    const bool get = request.method == Method::kGet || request.method == Method::kHead;
    const bool post = request.method == Method::kPost;
    // The init path depends on the port that took the request, while the draw path is the same on
    // both ports.
    const char* initPath = request.fallbackPort ? kFallbackInitPath : kMainInitPath;
    ClockControl* clockControl = config.clockControl;
    if (post && path == initPath) return Post(Endpoint::kInit, request.body, request.baseUrl);
    if (post && path == kDrawPath) return Post(Endpoint::kDraw, request.body, request.baseUrl);
    if (get && path == kNewPhasePath) return NewestPeriod();
    if (get && path == kAdvertPath) return AdvertPage();
    if (get && path == kUpdatePath) return UpdateDownload();
    if (get && path == kUpdateSignaturePath) return UpdateSignature();
    if (get && path == kStatsPath) return Stats();
    // The clock addresses exist only when a ClockControl is configured; otherwise they fall
    // through to 404.
    if (clockControl != nullptr && get && path == kClockPath) return clockControl->Read();
    if (clockControl != nullptr && post && path == kClockPath) {
        return clockControl->Move(request.contentType, request.body);
    }
    // An unknown method gets 400, and a known method on an unknown address gets 404. For example,
    // a POST to the newest-period address gets 404.
    return HttpRefusal(request.method == Method::kUnknown ? 400 : 404);
}

// Maps an HTTP status to a refusal envelope: 404 to 11, 413 and 431 to 9, 5xx except 501 to 12.
// Anything else, 400 and 501 included, maps to 1. The status itself is kept on the reply.
HttpReply AppService::HttpRefusal(int status) {
    HttpReply reply;
    if (status == 404) {
        reply = Refusal(kNoSuchAddress, "地址不存在");
    } else if (status == 413 || status == 431) {
        reply = Refusal(kTooLarge, "请求过大");
    } else if (status >= 500 && status != 501) {
        reply = Refusal(kInternal, "服务器内部错误");
    } else {
        reply = Refusal(kNoData, "请求格式错误");
    }
    reply.status = status;
    return reply;
}

}  // namespace veltra
