// JSON values kept in a handle table over nlohmann-json. Member references are stored
// as a root plus a path and resolved on every use, so a reference whose member has
// gone away reads as "no value" instead of pointing into freed memory.
#include "server/json_service.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/compiler_warnings.h"

namespace veltra {
namespace {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects in a text, ignoring brackets inside strings.
// Stops counting once the limit is passed.
int NestingDepth(std::string_view text, int limit) {
    // Depth counts open brackets minus closed ones outside strings, and deepest is its high-water
    // mark. For the text [{"a":"[["}] the brackets inside the string are skipped, so the result is
    // 2.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Inside a string only the escape state and the closing quote matter; a backslash makes
        // the next character literal, so \" does not end the string.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // The scan stops as soon as the limit is passed, since the caller only compares the
            // result with the limit.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

// Maps a value to the service's type codes. Integers take the narrowest of int32, int64 and uint64
// that holds them, so 3000000000 is kJsonInt64 whether it is stored signed or unsigned. Only
// unsigned values above the int64 maximum are kJsonUInt64. nlohmann parses non-negative integer
// literals as unsigned, so most parsed integers take the unsigned branch.
int JsonTypeOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return kJsonNull;
        case Json::value_t::boolean:
            return kJsonBool;
        case Json::value_t::string:
            return kJsonString;
        case Json::value_t::number_integer: {
            const int64_t v = value.get<int64_t>();
            const bool fits = v >= std::numeric_limits<int32_t>::min() &&
                              v <= std::numeric_limits<int32_t>::max();
            return fits ? kJsonInt : kJsonInt64;
        }
        case Json::value_t::number_unsigned: {
            const uint64_t v = value.get<uint64_t>();
            if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return kJsonInt;
            if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return kJsonInt64;
            return kJsonUInt64;
        }
        case Json::value_t::number_float:
            return kJsonDouble;
        case Json::value_t::object:
            return kJsonObject;
        case Json::value_t::array:
            return kJsonArray;
        default:
            return kJsonNone;
    }
}

JsonService::JsonService() = default;
JsonService::~JsonService() = default;

// Returns the live value behind a handle, or null. A root entry owns its value. A member entry
// holds its root's handle and the steps from it, which are walked afresh on every call. So if the
// root is freed, a member on the path is removed, a step meets another type, or an array has
// shrunk, the member reads as no value. The returned pointer may not stay valid once the tree is
// changed.
Json* JsonService::Resolve(JsonHandle value) const {
    const auto found = entries.find(value);
    if (found == entries.end()) return nullptr;
    const Entry& entry = found->second;
    if (entry.owned) return entry.owned.get();
    const auto root = entries.find(entry.root);
    // ChildOf always stores an owning root here, never another member, so this single lookup is
    // enough.
    if (root == entries.end() || !root->second.owned) return nullptr;
    Json* current = root->second.owned.get();
    for (const Step& step : entry.path) {
        if (step.isIndex) {
            // step.index is unsigned, so the size check alone bounds it.
            if (!current->is_array() || step.index >= current->size()) return nullptr;
            current = &(*current)[step.index];
        } else {
            if (!current->is_object()) return nullptr;
            const auto member = current->find(step.name);
            if (member == current->end()) return nullptr;
            current = &*member;
        }
    }
    return current;
}

// Each new value takes the next counter value as its handle and is owned by its entry until
// jsonfree.
JsonHandle JsonService::AddRoot(Json value) {
    const JsonHandle handle = nextHandle++;
    Entry entry;
    entry.owned = std::make_unique<Json>(std::move(value));
    entries.emplace(handle, std::move(entry));
    return handle;
}

// Makes or reuses a member handle one step below value, and returns 0 when value is unknown. The
// child records the owning root and the full path from it. A step below a member copies that
// member's path, so asking for #2 below a member .name of root 5 stores root 5 with both steps.
JsonHandle JsonService::ChildOf(JsonHandle value, Step step) {
    const auto parent = entries.find(value);
    if (parent == entries.end()) return 0;
    Entry child;
    child.root = parent->second.owned ? value : parent->second.root;
    child.path = parent->second.path;
    child.path.push_back(std::move(step));

    // A path written unambiguously: "#index;" or ".length:name" per step.
    std::string key;
    // Each name is prefixed with its length, so names holding '#', ';' or '.' cannot make two
    // paths share a key. The name a followed by index 1 gives .1:a#1;.
    for (const Step& s : child.path) {
        VELTRA_GCC12_FALSE_RESTRICT_BEGIN
        key += s.isIndex ? "#" + std::to_string(s.index) + ";"
                         : "." + std::to_string(s.name.size()) + ":" + s.name;
        VELTRA_GCC12_FALSE_RESTRICT_END
    }
    // Handles are shared per root and path, so asking twice for the same member yields the same
    // handle. If that handle was freed, a new one is made and replaces it in the map.
    auto& known = children[child.root];
    const auto existing = known.find(key);
    if (existing != known.end() && entries.count(existing->second) != 0) return existing->second;

    const JsonHandle handle = nextHandle++;
    known[key] = handle;
    entries.emplace(handle, std::move(child));
    return handle;
}

// Parses a text into a new root handle. It returns 0 for a zero byte, for nesting past kMaxDepth,
// or for any parse error. The depth is checked on the raw text first, so the parser never sees
// nesting deeper than the limit.
JsonHandle JsonService::jsonparse(std::string_view text) {
    // A raw zero byte is never part of a JSON text (inside strings it is escaped);
    // the parser would take it for the end and ignore whatever follows.
    if (text.find('\0') != std::string_view::npos) return 0;
    if (NestingDepth(text, kMaxDepth) > kMaxDepth) return 0;
    // With exceptions turned off, a syntax error yields a discarded value instead of throwing.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return 0;
    return AddRoot(std::move(parsed));
}

JsonHandle JsonService::jsoncreate() {
    return AddRoot(Json::object());
}

JsonHandle JsonService::jsoncreatearray() {
    return AddRoot(Json::array());
}

// Freeing a root also frees every member handle made beneath it. Freeing a member drops only that
// handle and leaves the root and its tree unchanged. Unknown handles are ignored.
void JsonService::jsonfree(JsonHandle value) {
    const auto found = entries.find(value);
    if (found == entries.end()) return;
    if (found->second.owned) {
        const auto known = children.find(value);
        if (known != children.end()) {
            for (const auto& [path, child] : known->second) entries.erase(child);
            children.erase(known);
        }
    }
    // A freed member's key stays in its root's map; ChildOf checks entries before reusing it.
    entries.erase(found);
}

int JsonService::jsongettype(JsonHandle value) const {
    const Json* json = Resolve(value);
    return json ? JsonTypeOf(*json) : kJsonNone;
}

// Counts members or elements. Any other type, or a dead handle, gives 0, and sizes beyond int are
// clamped to its maximum.
int JsonService::jsongetsize(JsonHandle value) const {
    const Json* json = Resolve(value);
    if (json == nullptr || !(json->is_object() || json->is_array())) return 0;
    return static_cast<int>(std::min<size_t>(json->size(), std::numeric_limits<int>::max()));
}

std::string JsonService::jsontostring(JsonHandle value) const {
    const Json* json = Resolve(value);
    if (json == nullptr) return {};
    // An indent of -1 gives the compact one-line form. Any exception the dump still throws yields
    // an empty text, the same as a dead handle.
    try {
        // Texts the program stored are UTF-8; a stray invalid byte is replaced rather
        // than making the whole value unprintable.
        return json->dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const Json::exception&) {
        return {};
    }
}

// Returns the member's type and sets *member to a handle that follows that member by path. When
// value is not an object or has no such name, the result is kJsonNone and the handle 0. member may
// be null to ask only for the type.
int JsonService::jsongetobjectvalue(JsonHandle value, std::string_view name, JsonHandle* member) {
    if (member) *member = 0;
    const Json* json = Resolve(value);
    if (json == nullptr || !json->is_object()) return kJsonNone;
    const auto found = json->find(std::string(name));
    if (found == json->end()) return kJsonNone;
    if (member) *member = ChildOf(value, Step{false, std::string(name), 0});
    return JsonTypeOf(*found);
}

// Negative indices are rejected before the size_t conversion, so -1 never becomes a huge index.
int JsonService::jsongetarrayvalue(JsonHandle value, int index, JsonHandle* element) {
    if (element) *element = 0;
    const Json* json = Resolve(value);
    if (json == nullptr || !json->is_array() || index < 0 ||
        static_cast<size_t>(index) >= json->size()) {
        return kJsonNone;
    }
    if (element) *element = ChildOf(value, Step{true, {}, static_cast<size_t>(index)});
    return JsonTypeOf((*json)[static_cast<size_t>(index)]);
}

// For objects, position counts in key order, since nlohmann::json keeps members in a sorted
// std::map, and the key is returned through name. Reaching the position walks the iterator, which
// takes time linear in it. Arrays behave as in jsongetarrayvalue with name cleared.
int JsonService::jsongetat(JsonHandle value, int position, JsonHandle* member, std::string* name) {
    if (member) *member = 0;
    const Json* json = Resolve(value);
    if (json == nullptr || position < 0) return kJsonNone;
    if (json->is_object()) {
        if (static_cast<size_t>(position) >= json->size()) return kJsonNone;
        auto it = json->begin();
        std::advance(it, position);
        if (name) *name = it.key();
        if (member) *member = ChildOf(value, Step{false, it.key(), 0});
        return JsonTypeOf(*it);
    }
    if (json->is_array()) {
        if (name) name->clear();
        return jsongetarrayvalue(value, position, member);
    }
    return kJsonNone;
}

std::string JsonService::jsongetstring(JsonHandle value) const {
    const Json* json = Resolve(value);
    if (json == nullptr || !json->is_string()) return {};
    // Returns a copy of the text; any non-string reads as empty.
    return json->get_ref<const std::string&>();
}

bool JsonService::jsongetbool(JsonHandle value) const {
    const Json* json = Resolve(value);
    // Only a stored true reads as true; numbers and strings read as false.
    return json != nullptr && json->is_boolean() && json->get<bool>();
}

// All integer getters go through jsongetulonglong and keep its low bits. A stored 4294967295 reads
// as -1 here and as 4294967295 from jsongetuint. A stored -1 reads as -1, because its 64-bit
// pattern is all ones.
int32_t JsonService::jsongetint(JsonHandle value) const {
    return static_cast<int32_t>(static_cast<uint32_t>(jsongetulonglong(value)));
}

uint32_t JsonService::jsongetuint(JsonHandle value) const {
    return static_cast<uint32_t>(jsongetulonglong(value));
}

int64_t JsonService::jsongetlonglong(JsonHandle value) const {
    return static_cast<int64_t>(jsongetulonglong(value));
}

// Signed values are cast to their bit pattern, so jsongetlonglong can cast them back unchanged.
// Doubles truncate toward zero, so 2.9 gives 2 and -2.9 gives -2 through jsongetlonglong. Strings,
// booleans and null read as 0.
uint64_t JsonService::jsongetulonglong(JsonHandle value) const {
    const Json* json = Resolve(value);
    if (json == nullptr) return 0;
    if (json->is_number_unsigned()) return json->get<uint64_t>();
    if (json->is_number_integer()) return static_cast<uint64_t>(json->get<int64_t>());
    if (json->is_number_float()) {
        const double d = json->get<double>();
        // Out-of-range and non-finite numbers read as 0 rather than invoking an
        // undefined conversion.
        if (!(d > -9.2233720368547758e18 && d < 9.2233720368547758e18)) return 0;
        return static_cast<uint64_t>(static_cast<int64_t>(d));
    }
    return 0;
}

// Integers are converted to double, so magnitudes beyond 2^53 can lose their lowest digits.
double JsonService::jsongetdouble(JsonHandle value) const {
    const Json* json = Resolve(value);
    if (json == nullptr || !json->is_number()) return 0.0;
    return json->get<double>();
}

// Returns the object a member can be added to, or null. An empty array, such as one just made by
// jsoncreatearray, is first turned into an empty object, so either kind of fresh container accepts
// members. A non-empty array or a scalar makes the push return false. ArrayForAdd is the mirror
// image.
Json* JsonService::ObjectForPush(JsonHandle value) {
    Json* json = Resolve(value);
    if (json == nullptr) return nullptr;
    if (json->is_array() && json->empty()) *json = Json::object();
    return json->is_object() ? json : nullptr;
}

Json* JsonService::ArrayForAdd(JsonHandle value) {
    Json* json = Resolve(value);
    if (json == nullptr) return nullptr;
    if (json->is_object() && json->empty()) *json = Json::array();
    return json->is_array() ? json : nullptr;
}

namespace {

template <typename T>
bool PushMember(Json* object, std::string_view name, T&& content) {
    if (object == nullptr) return false;
    (*object)[std::string(name)] = Json(std::forward<T>(content));
    return true;
}

template <typename T>
bool AddElement(Json* array, T&& content) {
    if (array == nullptr) return false;
    // The element goes at the end, so its index is the old size.
    array->push_back(Json(std::forward<T>(content)));
    return true;
}

}  // namespace

bool JsonService::jsonpushstring(JsonHandle value, std::string_view name,
                                 std::string_view content) {
    return PushMember(ObjectForPush(value), name, std::string(content));
}
bool JsonService::jsonpushbool(JsonHandle value, std::string_view name, bool content) {
    return PushMember(ObjectForPush(value), name, content);
}
bool JsonService::jsonpushint(JsonHandle value, std::string_view name, int32_t content) {
    return PushMember(ObjectForPush(value), name, content);
}
bool JsonService::jsonpushuint(JsonHandle value, std::string_view name, uint32_t content) {
    return PushMember(ObjectForPush(value), name, content);
}
bool JsonService::jsonpushint64(JsonHandle value, std::string_view name, int64_t content) {
    return PushMember(ObjectForPush(value), name, content);
}
bool JsonService::jsonpushuint64(JsonHandle value, std::string_view name, uint64_t content) {
    return PushMember(ObjectForPush(value), name, content);
}
bool JsonService::jsonpushdouble(JsonHandle value, std::string_view name, double content) {
    return PushMember(ObjectForPush(value), name, content);
}
bool JsonService::jsonpushnull(JsonHandle value, std::string_view name) {
    return PushMember(ObjectForPush(value), name, nullptr);
}
bool JsonService::jsonpushobject(JsonHandle value, std::string_view name, JsonHandle content) {
    // content may be any live handle, root or member. Its whole subtree is copied, so later edits
    // to either side do not reach the other.
    const Json* source = Resolve(content);
    if (source == nullptr) return false;
    Json copy = *source;  // taken first: the content may be the target itself
    return PushMember(ObjectForPush(value), name, std::move(copy));
}

bool JsonService::jsonarrayaddstring(JsonHandle value, std::string_view content) {
    return AddElement(ArrayForAdd(value), std::string(content));
}
bool JsonService::jsonarrayaddbool(JsonHandle value, bool content) {
    return AddElement(ArrayForAdd(value), content);
}
bool JsonService::jsonarrayaddint(JsonHandle value, int32_t content) {
    return AddElement(ArrayForAdd(value), content);
}
bool JsonService::jsonarrayadduint(JsonHandle value, uint32_t content) {
    return AddElement(ArrayForAdd(value), content);
}
bool JsonService::jsonarrayaddint64(JsonHandle value, int64_t content) {
    return AddElement(ArrayForAdd(value), content);
}
bool JsonService::jsonarrayadduint64(JsonHandle value, uint64_t content) {
    return AddElement(ArrayForAdd(value), content);
}
bool JsonService::jsonarrayadddouble(JsonHandle value, double content) {
    return AddElement(ArrayForAdd(value), content);
}
bool JsonService::jsonarrayaddnull(JsonHandle value) {
    return AddElement(ArrayForAdd(value), nullptr);
}
bool JsonService::jsonarrayaddobject(JsonHandle value, JsonHandle content) {
    const Json* source = Resolve(content);
    if (source == nullptr) return false;
    // The copy is taken before ArrayForAdd and push_back, because content may be the target or lie
    // inside it, and growing the array can move its elements.
    Json copy = *source;
    return AddElement(ArrayForAdd(value), std::move(copy));
}

// Copies a value into a new root that the caller owns and must free with jsonfree. Unlike member
// handles, the copy no longer follows its source. *copy is set to 0 whenever there is no source.
int JsonService::CopyOut(const Json* source, JsonHandle* copy) {
    if (copy) *copy = 0;
    if (source == nullptr) return kJsonNone;
    const int type = JsonTypeOf(*source);
    if (copy) *copy = AddRoot(*source);
    return type;
}

int JsonService::jsoncopyobjectvalue(JsonHandle value, std::string_view name, JsonHandle* copy) {
    const Json* json = Resolve(value);
    // A non-object or a missing name gives kJsonNone and a copy handle of 0.
    if (json == nullptr || !json->is_object()) return CopyOut(nullptr, copy);
    const auto found = json->find(std::string(name));
    return CopyOut(found == json->end() ? nullptr : &*found, copy);
}

int JsonService::jsoncopyarrayvalue(JsonHandle value, int index, JsonHandle* copy) {
    const Json* json = Resolve(value);
    if (json == nullptr || !json->is_array() || index < 0 ||
        static_cast<size_t>(index) >= json->size()) {
        return CopyOut(nullptr, copy);
    }
    return CopyOut(&(*json)[static_cast<size_t>(index)], copy);
}

// Works like jsongetat but hands out copies. A value that is neither object nor array falls
// through to jsoncopyarrayvalue, which reports kJsonNone.
int JsonService::jsoncopyvalueat(JsonHandle value, int position, JsonHandle* copy,
                                 std::string* name) {
    const Json* json = Resolve(value);
    if (json == nullptr || position < 0) return CopyOut(nullptr, copy);
    if (json->is_object()) {
        if (static_cast<size_t>(position) >= json->size()) return CopyOut(nullptr, copy);
        auto it = json->begin();
        std::advance(it, position);
        if (name) *name = it.key();
        return CopyOut(&*it, copy);
    }
    if (name) name->clear();
    return jsoncopyarrayvalue(value, position, copy);
}

}  // namespace veltra
