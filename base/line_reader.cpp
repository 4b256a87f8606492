// A line reader that holds one chunk and one line at most.
#include "base/line_reader.h"

#include <algorithm>
#include <istream>

namespace veltra {

LineReader::LineReader(Source source, size_t maxLineBytes)
    : source(std::move(source)), maxLineBytes(maxLineBytes) {}

LineReader::Source LineReader::FromStream(std::istream& in) {
    // At the stream's end the short read still counts; the failbit it sets makes the next read
    // give gcount 0, which is the end. Only badbit is a failure, and the stream must outlive the
    // source.
    return [&in](char* buffer, size_t size) -> std::optional<size_t> {
        in.read(buffer, static_cast<std::streamsize>(size));
        if (in.bad()) return std::nullopt;
        return static_cast<size_t>(in.gcount());
    };
}

LineReader::Source LineReader::FromText(std::string_view text) {
    // Captures the view, not the bytes, so the text must outlive the reader; each call hands on
    // the next part.
    return [text](char* buffer, size_t size) mutable -> std::optional<size_t> {
        const size_t n = std::min(size, text.size());
        std::copy_n(text.data(), n, buffer);
        text.remove_prefix(n);
        return n;
    };
}

bool LineReader::Fill() {
    if (atEnd || failed) return false;
    // Consumed bytes are dropped before growing, so the buffer holds only the unread rest plus one
    // chunk.
    if (start > 0) {
        buffer.erase(0, start);
        start = 0;
    }
    const size_t old = buffer.size();
    buffer.resize(old + kChunkBytes);
    const std::optional<size_t> got = source(buffer.data() + old, kChunkBytes);
    buffer.resize(old + got.value_or(0));
    if (!got) failed = true;
    // A read of zero is the end; once atEnd or failed is set, source is not called again.
    if (got && *got == 0) atEnd = true;
    return got && *got > 0;
}

LineReader::Status LineReader::Next() {
    if (ended) return *ended;
    // Room for the CR before the LF: anything longer cannot be a line within the limit.
    const size_t most = maxLineBytes + 1;
    // searched keeps the length already scanned, so each new chunk is searched only from where the
    // last search stopped.
    size_t searched = 0;
    for (;;) {
        const std::string_view rest = std::string_view(buffer).substr(start);
        const size_t lf = rest.find('\n', searched);
        // With maxLineBytes 4096, a 4096-byte line ending in CR LF has its LF at 4097, equal to
        // most, and is taken once the CR is removed.
        if (lf != std::string_view::npos && lf <= most) {
            std::string_view text = rest.substr(0, lf);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            if (text.size() <= maxLineBytes) {
                line.assign(text);
                start += lf + 1;
                ++number;
                return Status::kLine;
            }
        }
        // An LF too far off, or more than most bytes with no LF yet, means too long without
        // reading on: the line keeps its first maxLineBytes bytes and every later Next repeats
        // kTooLong.
        if (lf != std::string_view::npos || rest.size() > most) {
            line.assign(rest.substr(0, maxLineBytes));
            start += line.size();
            ++number;
            ended = Status::kTooLong;
            return *ended;
        }
        searched = rest.size();
        // Fill fails at the source's end or on a read error; failed tells the two apart.
        if (!Fill()) {
            if (failed) {
                ended = Status::kFailed;
                return *ended;
            }
            // The last line, without an LF (Fill may have moved the bytes).
            std::string_view text = std::string_view(buffer).substr(start);
            if (text.empty()) {
                ended = Status::kEnd;
                return *ended;
            }
            if (text.back() == '\r') text.remove_suffix(1);
            // The unterminated last line is counted before its length is checked, so a too long
            // one still gets its number.
            ++number;
            if (text.size() > maxLineBytes) {
                line.assign(text.substr(0, maxLineBytes));
                start += line.size();
                ended = Status::kTooLong;
                return *ended;
            }
            line.assign(text);
            start = buffer.size();
            return Status::kLine;
        }
    }
}

// Appends what is left unread, buffered and from the source, up to maxBytes; false when more
// remains or the source fails, true at a clean end.
bool LineReader::ReadRest(std::string* text, size_t maxBytes) {
    for (;;) {
        const std::string_view rest = std::string_view(buffer).substr(start);
        if (rest.size() > maxBytes) {
            text->append(rest.substr(0, maxBytes));
            return false;
        }
        text->append(rest);
        maxBytes -= rest.size();
        start = buffer.size();
        if (!Fill()) return !failed;
    }
}

}  // namespace veltra
