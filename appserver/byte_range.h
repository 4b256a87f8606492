// The part of a download a "Range" request header asks for.
#pragma once

#include <cstdint>
#include <string_view>

namespace veltra {

struct ByteRange {
    enum class Kind {
        kWhole,          // no usable range: the whole file, status 200
        kPart,           // bytes first..last (inclusive), status 206
        kUnsatisfiable,  // a single range past the end: status 416
    };
    Kind kind = Kind::kWhole;
    uint64_t first = 0;
    uint64_t last = 0;

    // Reads a Range header for a file of size bytes. Only one range of bytes is served
    // ("bytes=A-B", "bytes=A-", "bytes=-N"); a list of ranges, another unit or a
    // malformed header gets the whole file once, so no request can make a reply larger
    // than the file.
    static ByteRange Parse(std::string_view header, uint64_t size);
};

}  // namespace veltra
