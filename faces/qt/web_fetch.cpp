// Web fetches on libcurl's multi interface inside the Qt event loop.
#include "faces/qt/web_fetch.h"

#include <curl/curl.h>

#include <QSocketNotifier>
#include <vector>

#include "base/http_fetch.h"

namespace veltra {

// One per fetch, owned by transfers under its easy handle. address is also the fallback for where
// when curl gives no effective URL.
struct WebFetch::Transfer {
    explicit Transfer(size_t limit) : body(limit) {}
    CurlHandle easy;
    QByteArray address;
    // Counted as it arrives, decoded, and ended at the limit.
    HttpBody body;
    Done done;
};

// The notifiers for one socket curl has asked to watch. Both are made once, and each is switched
// on only for the directions curl wants.
struct WebFetch::Watch {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};

WebFetch::WebFetch(Limits limits, QObject* parent) : QObject(parent), limits(limits) {
    multi = MakeCurlMulti();
    // Both callbacks get this object as their data pointer and reach its members through it.
    curl_multi_setopt(multi.get(), CURLMOPT_SOCKETFUNCTION, &WebFetch::OnSocket);
    curl_multi_setopt(multi.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi.get(), CURLMOPT_TIMERFUNCTION, &WebFetch::OnTimer);
    curl_multi_setopt(multi.get(), CURLMOPT_TIMERDATA, this);
    timer.setSingleShot(true);
    // The single-shot timer firing tells curl its own timeout has come.
    connect(&timer, &QTimer::timeout, this, [this] { Drive(CURL_SOCKET_TIMEOUT, 0); });
}

WebFetch::~WebFetch() {
    CancelAll();
}

void WebFetch::CancelAll() {
    // Removing a handle lets curl give up its sockets through OnSocket.
    for (auto& [easy, transfer] : transfers) curl_multi_remove_handle(multi.get(), easy);
    transfers.clear();
    while (!watches.empty()) Unwatch(watches.begin()->first);
    timer.stop();
}

void WebFetch::Unwatch(int socket) {
    const auto it = watches.find(socket);
    if (it == watches.end()) return;
    // Not deleted now: this may run inside one of the notifier's own signals.
    for (QSocketNotifier* notifier : {it->second->read.release(), it->second->write.release()}) {
        // Switched off first, so it raises no more activated before it is deleted.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    watches.erase(it);
}

void WebFetch::Get(const QUrl& url, Done done) {
    auto transfer = std::make_unique<Transfer>(static_cast<size_t>(limits.maxBytes));
    transfer->address = url.toEncoded();
    transfer->done = std::move(done);
    transfer->easy = MakeCurlHandle();
    CURL* easy = transfer->easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, transfer->address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // At most five redirects, and only to http or https.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // NOSIGNAL keeps libcurl from using signals, such as for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // The empty string accepts every encoding curl supports and decodes it. maxBytes then counts
    // the decoded body.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // The machine's own addresses never go through a proxy from the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    transfer->body.Attach(easy);
    transfers.emplace(easy, std::move(transfer));
    // Adding sets the timer (through OnTimer); the transfer starts when it fires.
    curl_multi_add_handle(multi.get(), easy);
}

int WebFetch::OnSocket(CURL*, int socket, int what, void* self, void*) {
    auto* fetch = static_cast<WebFetch*>(self);
    // On CURL_POLL_REMOVE curl is done with the socket, and its notifiers go.
    if (what == CURL_POLL_REMOVE) {
        fetch->Unwatch(socket);
        return 0;
    }
    std::unique_ptr<Watch>& watch = fetch->watches[socket];
    if (!watch) {
        watch = std::make_unique<Watch>();
        watch->read = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        watch->write = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
        connect(watch->read.get(), &QSocketNotifier::activated, fetch,
                [fetch, socket] { fetch->Drive(socket, CURL_CSELECT_IN); });
        connect(watch->write.get(), &QSocketNotifier::activated, fetch,
                [fetch, socket] { fetch->Drive(socket, CURL_CSELECT_OUT); });
    }
    // For example, CURL_POLL_OUT switches on only the write notifier, and CURL_POLL_INOUT switches
    // on both.
    watch->read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch->write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    return 0;
}

int WebFetch::OnTimer(CURLM*, long milliseconds, void* self) {
    auto* fetch = static_cast<WebFetch*>(self);
    // -1 means curl needs no timeout. A 0 starts the timer for the next turn of the event loop, so
    // work never runs inside Get.
    if (milliseconds < 0) {
        fetch->timer.stop();
    } else {
        fetch->timer.start(static_cast<int>(milliseconds));
    }
    return 0;
}

void WebFetch::Drive(int socket, int events) {
    int running = 0;
    // Every socket event or timeout is followed by a look for finished transfers.
    curl_multi_socket_action(multi.get(), socket, events, &running);
    CollectFinished();
}

void WebFetch::CollectFinished() {
    struct Finished {
        Done done;
        bool ok;
        QByteArray body;
        QUrl where;
    };
    std::vector<Finished> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        // Only finished transfers are handled. A handle no longer in transfers is skipped.
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto it = transfers.find(easy);
        if (it == transfers.end()) continue;
        const char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        Transfer& t = *it->second;
        // Finish decides ok. A failed fetch hands over an empty body.
        const bool ok = t.body.Finish(easy, result).Ok();
        finished.push_back({std::move(t.done), ok,
                            ok ? QByteArray::fromStdString(t.body.Bytes()) : QByteArray(),
                            QUrl::fromEncoded(effective ? QByteArray(effective) : t.address)});
        // The transfer is removed and erased before any callback runs, so Busy is already up to
        // date inside it.
        curl_multi_remove_handle(multi.get(), easy);
        transfers.erase(it);
    }
    // Called back only now: a callback may start or drop fetches.
    for (Finished& f : finished) {
        if (f.done) f.done(f.ok, f.body, f.where);
    }
}

}  // namespace veltra
