#include "base/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace veltra {
namespace {

// "number:text" per line, then the status that ended the reading.
std::vector<std::string> Lines(LineReader& reader) {
    std::vector<std::string> seen;
    for (;;) {
        const LineReader::Status status = reader.Next();
        if (status == LineReader::Status::kLine) {
            seen.push_back(std::to_string(reader.Number()) + ":" + std::string(reader.Line()));
            continue;
        }
        seen.push_back(status == LineReader::Status::kEnd ? "end"
                       : status == LineReader::Status::kFailed
                           ? "failed"
                           : std::to_string(reader.Number()) + " too long");
        return seen;
    }
}

TEST(LineReader, SplitsLinesAtTheirLimit) {
    using V = std::vector<std::string>;
    const std::string four(4, 'x');
    struct Case {
        std::string text;
        V lines;
    } cases[] = {
        {"", {"end"}},
        {"a\nb", {"1:a", "2:b", "end"}},
        {"a\r\n\r\nb\r\n", {"1:a", "2:", "3:b", "end"}},
        {"\n\n", {"1:", "2:", "end"}},
        {"a\rb\n", {"1:a\rb", "end"}},
        // The limit counts the line without its CR LF.
        {four + "\n" + four + "\r\n" + four, {"1:xxxx", "2:xxxx", "3:xxxx", "end"}},
        {"a\n" + four + "x\nb\n", {"1:a", "2 too long"}},
        {"a\n" + four + "\r\r\n", {"1:a", "2 too long"}},
        {four + "x", {"1 too long"}},
    };
    for (const Case& c : cases) {
        LineReader reader(LineReader::FromText(c.text), 4);
        EXPECT_EQ(Lines(reader), c.lines) << c.text;
    }
}

// A line longer than a chunk, or endless, is refused once its limit is passed: the
// reader has read a chunk or two of it, never the rest.
TEST(LineReader, RefusesAnEndlessLineAfterReadingLittleOfIt) {
    size_t given = 0;
    LineReader reader(
        [&given](char* buffer, size_t size) -> std::optional<size_t> {
            std::fill_n(buffer, size, '\0');
            given += size;
            return size;
        },
        4096);
    EXPECT_EQ(reader.Next(), LineReader::Status::kTooLong);
    EXPECT_EQ(reader.Line(), std::string(4096, '\0'));
    EXPECT_LE(given, 2 * LineReader::kChunkBytes);
    EXPECT_EQ(reader.Next(), LineReader::Status::kTooLong);  // it stays where it stopped
    // What it has not returned can be read up to a bound: more is there, so false.
    std::string rest;
    EXPECT_FALSE(reader.ReadRest(&rest, 1000000));
    EXPECT_EQ(rest.size(), 1000000u);
}

TEST(LineReader, ReadsTheRestAndReportsAFailingSource) {
    const std::string text = "first\n{\"long\":\"" + std::string(70000, 'a') + "\"}\n";
    LineReader reader(LineReader::FromText(text), 100);
    ASSERT_EQ(reader.Next(), LineReader::Status::kLine);
    ASSERT_EQ(reader.Next(), LineReader::Status::kTooLong);
    std::string rest(reader.Line());
    EXPECT_TRUE(reader.ReadRest(&rest, text.size()));
    EXPECT_EQ(rest, text.substr(6));

    std::istringstream stream("a\nb\n");
    LineReader fromStream(LineReader::FromStream(stream), 10);
    EXPECT_EQ(Lines(fromStream), (std::vector<std::string>{"1:a", "2:b", "end"}));

    int calls = 0;
    LineReader failing(
        [&calls](char* buffer, size_t) -> std::optional<size_t> {
            if (++calls > 1) return std::nullopt;
            buffer[0] = 'a';
            buffer[1] = '\n';
            buffer[2] = 'b';
            return 3;
        },
        10);
    EXPECT_EQ(Lines(failing), (std::vector<std::string>{"1:a", "failed"}));
}

}  // namespace
}  // namespace veltra
