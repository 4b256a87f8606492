// The advert box's fetches end at their body limit, whatever the server sends: an
// endless body, a small compressed one that decodes to more than the limit, as a page
// and as a picture.
#include "faces/qt/web_fetch.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <optional>

#include "faces/qt/page_view.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/hostile_http_server.h"

namespace veltra {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

// What the socket buffers on loopback may hold beyond what the client read (Linux grows
// a receive buffer up to 32 MiB by default, a send buffer up to 4 MiB).
constexpr int64_t kInFlight = 40 * 1024 * 1024;

TEST(WebFetch, EndsABodyAtItsLimitAfterDecoding) {
    test::HostileHttpServer server;
    // A small limit; the timeout (20 s) is long enough to reach it many times over.
    WebFetch::Limits limits;
    limits.maxBytes = 1024 * 1024;
    WebFetch fetch(limits);
    for (const char* path : {"/endless", "/gzip", "/deflate"}) {
        SCOPED_TRACE(path);
        struct Outcome {
            bool ok;
            qsizetype bytes;
        };
        std::optional<Outcome> outcome;
        fetch.Get(QUrl(QString::fromStdString(server.Url(path))),
                  [&](bool ok, const QByteArray& body, const QUrl&) {
                      outcome = Outcome{ok, body.size()};
                  });
        ASSERT_TRUE(test::WaitFor([&] { return outcome.has_value(); }));
        EXPECT_FALSE(outcome->ok);
        EXPECT_EQ(outcome->bytes, 0);  // a failed fetch hands over nothing
    }
    EXPECT_LT(server.EndlessBytesSent(), limits.maxBytes + kInFlight);
    EXPECT_TRUE(test::WaitFor([&] { return server.EndlessRunning() == 0; }));
}

// The box's own fetcher, with the limits it always has (16 MiB a body).
TEST(WebFetch, TheAdvertBoxStopsAnEndlessPageAndAnEndlessPicture) {
    test::HostileHttpServer server;
    PageView page(nullptr);
    const auto address = [&](const char* path) {
        return QUrl(QString::fromStdString(server.Url(path)));
    };

    page.Open(address("/endless.html"));
    // Well before the 20 s a fetch may take in all.
    ASSERT_TRUE(test::WaitFor([&] { return !page.Loading(); }, 15'000));
    EXPECT_TRUE(page.toPlainText().isEmpty());

    page.Open(address("/page"));
    ASSERT_TRUE(test::WaitFor(
        [&] { return page.toPlainText().contains("广告页") && !page.Loading(); }, 15'000));
    EXPECT_TRUE(page.document()
                    ->resource(QTextDocument::ImageResource, address("/endless.png"))
                    .value<QImage>()
                    .isNull());

    EXPECT_LT(server.EndlessBytesSent(), 2 * (16 * 1024 * 1024 + kInFlight));
    EXPECT_TRUE(test::WaitFor([&] { return server.EndlessRunning() == 0; }));
}

}  // namespace
}  // namespace veltra
