// Reading a text source line by line in bounded memory: a file, a pipe, standard input
// or a string, however large or endless it is.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

class LineReader {
  public:
    // Fills buffer with up to size bytes: how many (0 at the end of the source), or
    // nullopt when the source cannot be read.
    using Source = std::function<std::optional<size_t>(char* buffer, size_t size)>;

    // Reads from source; a line (without its LF, or CR LF) is at most maxLineBytes.
    LineReader(Source source, size_t maxLineBytes);
    // A source over a stream (standard input, a file stream); it must outlive the reader.
    static Source FromStream(std::istream& in);
    // A source over bytes held elsewhere; they must outlive the reader.
    static Source FromText(std::string_view text);

    enum class Status {
        kLine,     // Line() is the next line
        kTooLong,  // the next line is longer than the limit: Line() holds its first
                   // maxLineBytes bytes, the rest of it is not read (ReadRest() can)
        kEnd,      // no more lines (a last line without LF is still a line)
        kFailed,   // the source cannot be read
    };
    // The next line. After kTooLong, kEnd or kFailed it returns the same again.
    Status Next();
    std::string_view Line() const { return line; }
    // The number of the line Next() returned, from 1.
    int Number() const { return number; }
    // Everything not yet returned as a line (the unread rest of a line that was too
    // long included) appended to text: false when the source fails or holds more than
    // maxBytes of it (text then holds some of it).
    bool ReadRest(std::string* text, size_t maxBytes);

    // How many bytes are read from the source at a time.
    static constexpr size_t kChunkBytes = 64 * 1024;

  private:
    bool Fill();

    Source source;
    size_t maxLineBytes;
    std::string buffer;  // bytes read and not yet returned, from offset `start`
    size_t start = 0;
    std::string line;
    int number = 0;
    std::optional<Status> ended;  // a final status once reached
    bool atEnd = false;           // the source has no more bytes
    bool failed = false;
};

}  // namespace veltra
