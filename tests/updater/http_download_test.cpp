// The updater's download ends a body at its limit as it arrives, also one that never
// ends, and hands the sink no more than the limit.
#include "updater/http_download.h"

#include <gtest/gtest.h>

#include "tests/support/hostile_http_server.h"

namespace veltra {
namespace {

TEST(HttpDownload, EndsAnEndlessBodyAtItsLimit) {
    test::HostileHttpServer server;
    DownloadOptions options;
    options.maxBytes = 1024 * 1024;
    const HttpDownload download(options);
    int64_t handed = 0;
    const DownloadResult result = download.Fetch(
        server.Url("/endless"),
        [&](std::span<const unsigned char> piece) {
            handed += static_cast<int64_t>(piece.size());
            return true;
        },
        nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.tooLarge);
    EXPECT_NE(result.error.find("超过 1048576 字节"), std::string::npos) << result.error;
    EXPECT_EQ(result.bytes, handed);
    EXPECT_LE(handed, options.maxBytes);
}

}  // namespace
}  // namespace veltra
