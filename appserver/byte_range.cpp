// Range header parsing for the update download.
#include "appserver/byte_range.h"

#include <charconv>
#include <optional>

#include "base/text_case.h"
#include "base/text_trim.h"

namespace veltra {
namespace {

// A non-empty run of decimal digits; nullopt otherwise or on overflow.
std::optional<uint64_t> Digits(std::string_view text) {
    // The whole text must be the number: from_chars stops at the first non-digit, so "12x" leaves
    // end short of the text's end and is refused, and a value past 2^64-1 gives
    // result_out_of_range.
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '+' || ec != std::errc() ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

ByteRange ByteRange::Parse(std::string_view header, uint64_t size) {
    ByteRange whole;
    header = Trim(header);
    const size_t equals = header.find('=');
    // No '=' or a unit other than "bytes" (any letter case, blanks allowed around it) leaves the
    // header unused, and the whole file is served.
    if (equals == std::string_view::npos ||
        !EqualsNoCase(Trim(header.substr(0, equals)), "bytes")) {
        return whole;
    }
    const std::string_view bounds = Trim(header.substr(equals + 1));
    // A list such as "bytes=0-9,20-29" is turned down as a whole rather than split, so one reply
    // never holds more bytes than the file.
    if (bounds.find(',') != std::string_view::npos) return whole;
    const size_t dash = bounds.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view from = Trim(bounds.substr(0, dash));
    const std::string_view to = Trim(bounds.substr(dash + 1));

    ByteRange range;
    range.kind = Kind::kPart;
    if (from.empty()) {
        // The last N bytes.
        const std::optional<uint64_t> suffix = Digits(to);
        if (!suffix) return whole;
        // "bytes=-0" asks for nothing and an empty file has no last byte, so both get 416.
        if (*suffix == 0 || size == 0) return ByteRange{Kind::kUnsatisfiable, 0, 0};
        // A suffix longer than the file takes all of it: with size 100, "bytes=-30" gives 70..99
        // and "bytes=-500" gives 0..99.
        range.first = *suffix >= size ? 0 : size - *suffix;
        range.last = size - 1;
        return range;
    }
    const std::optional<uint64_t> first = Digits(from);
    if (!first) return whole;
    std::optional<uint64_t> last;
    if (!to.empty()) {
        last = Digits(to);
        // A reversed pair such as "bytes=50-10" counts as malformed and gets the whole file, not
        // 416.
        if (!last || *last < *first) return whole;
    }
    // A start at or past the end cannot be served: with size 100, "bytes=100-" is unsatisfiable.
    if (*first >= size) return ByteRange{Kind::kUnsatisfiable, 0, 0};
    range.first = *first;
    // An open or too-large end is clamped to the last byte: with size 100, "bytes=10-" and
    // "bytes=10-500" both give 10..99.
    range.last = last && *last < size ? *last : size - 1;
    return range;
}

}  // namespace veltra
