// Value ownership and the text form of values.
#include "server/json_document.h"

#include <charconv>

#include "base/text_integer.h"

namespace veltra {

// Keeps a pointer to the service, which must outlive the document, since every operation goes
// through it.
JsonDocument::JsonDocument(JsonService& jsonService, int documentKind)
    : service(&jsonService), kind(documentKind) {}

JsonDocument::~JsonDocument() {
    // A borrowed value belongs to someone else, and once the service is shut down no free is
    // attempted.
    if (!borrowed && !service->IsShutDown()) service->jsonfree(value);
}

bool JsonDocument::Create() {
    // Releases the previous value first; kind picks an empty array or an empty object, and a zero
    // handle means creation failed.
    Free();
    value = kind == kJsonArray ? service->jsoncreatearray() : service->jsoncreate();
    return value != 0;
}

bool JsonDocument::Parse(std::string_view text) {
    Free();
    value = service->jsonparse(text);
    // Success is judged by the parsed handle's type, so a handle whose type the service reports as
    // none counts as a failure.
    return !IsInvalid();
}

bool JsonDocument::Attach(JsonHandle newValue) {
    if (!IsValidHandle(newValue)) return false;
    // An invalid handle leaves the current value untouched; attaching the handle already held
    // skips Free, which would otherwise release the value being kept.
    if (newValue != value) Free();
    value = newValue;
    return true;
}

std::string JsonDocument::ValueText(JsonHandle anyValue, int typeCode) const {
    switch (typeCode) {
        case kJsonBool:
            return service->jsongetbool(anyValue) ? "true" : "";
        case kJsonString:
            return service->jsongetstring(anyValue);
        case kJsonInt:
            return std::to_string(service->jsongetint(anyValue));
        case kJsonDouble: {
            // %.13g of the C locale, whatever locale the desktop set.
            char text[64];
            // A double whose text does not fit the 64-byte buffer gives empty text; 1e20 becomes
            // "1e+20" and 0.5 becomes "0.5".
            const auto [end, error] =
                std::to_chars(text, text + sizeof text, service->jsongetdouble(anyValue),
                              std::chars_format::general, 13);
            return error == std::errc() ? std::string(text, end) : std::string();
        }
        case kJsonInt64:
            return std::to_string(service->jsongetlonglong(anyValue));
        case kJsonObject:
        case kJsonArray:
            return service->jsontostring(anyValue);
        // Unsigned values read as their own digits, never as a negative number.
        case kJsonUInt:
            return std::to_string(service->jsongetuint(anyValue));
        case kJsonUInt64:
            return std::to_string(service->jsongetulonglong(anyValue));
        default:
            return {};
    }
}

std::string JsonDocument::ToText() const {
    return service->jsontostring(value);
}

int JsonDocument::Size() const {
    return service->jsongetsize(value);
}

bool JsonDocument::IsValidHandle(JsonHandle anyValue) const {
    return service->jsongettype(anyValue) != kJsonNone;
}

int JsonDocument::Type() const {
    return service->jsongettype(value);
}

void JsonDocument::Release() {
    Free();
    // Zeroing after the free keeps the document from holding a handle already released.
    value = 0;
}

void JsonDocument::Free() {
    service->jsonfree(value);
}

bool JsonDocument::IsInvalid() const {
    return !IsValidHandle(value);
}

bool JsonDocument::StoreTyped(bool asMember, std::string_view name, std::string_view content,
                              std::optional<int> typeCode) {
    JsonService& json = *service;
    const JsonHandle target = value;
    // Without a type code the content is stored as a string; the integer is read once up front,
    // even for cases that ignore it.
    const int code = typeCode.value_or(kJsonString);
    const int64_t integer = IntegerOfText(content);
    switch (code) {
        case kJsonNull:
            return asMember ? json.jsonpushnull(target, name) : json.jsonarrayaddnull(target);
        case kJsonBool:
            // Any non-empty content, even "0" or "false", stores true.
            return asMember ? json.jsonpushbool(target, name, !content.empty())
                            : json.jsonarrayaddbool(target, !content.empty());
        case kJsonString:
            return asMember ? json.jsonpushstring(target, name, content)
                            : json.jsonarrayaddstring(target, content);
        case kJsonInt:
            return asMember ? json.jsonpushint(target, name, WrapInt32(integer))
                            : json.jsonarrayaddint(target, WrapInt32(integer));
        case kJsonInt64:
            return asMember ? json.jsonpushint64(target, name, integer)
                            : json.jsonarrayaddint64(target, integer);
        case kJsonUInt:
            // The integer is converted with wraparound, so an integer of -1 stores 4294967295.
            return asMember ? json.jsonpushuint(target, name, static_cast<uint32_t>(integer))
                            : json.jsonarrayadduint(target, static_cast<uint32_t>(integer));
        case kJsonUInt64:
            return asMember ? json.jsonpushuint64(target, name, static_cast<uint64_t>(integer))
                            : json.jsonarrayadduint64(target, static_cast<uint64_t>(integer));
        case kJsonDouble: {
            double number = 0.0;
            const std::string_view digits =
                !content.empty() && content.front() == '+' ? content.substr(1) : content;
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
            return asMember ? json.jsonpushdouble(target, name, number)
                            : json.jsonarrayadddouble(target, number);
        }
        default:
            // Unknown type codes store nothing and report failure.
            return false;
    }
}

bool JsonDocument::AdoptCopy(int copyType, JsonHandle copy, JsonDocument& target) const {
    // Only an object or array copy of the target's own kind, made by the same service, may replace
    // the target's value.
    const bool fits = (copyType == kJsonObject || copyType == kJsonArray) &&
                      copyType == target.Kind() && &target.Service() == service;
    if (fits && target.Attach(copy)) return true;
    // A copy that is not adopted is freed here, so it does not leak, and the target keeps its
    // previous value.
    service->jsonfree(copy);
    return false;
}

}  // namespace veltra
