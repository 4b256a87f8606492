// The shared pieces of libcurl's transfers: initialisation, handles, bounded bodies,
// and what each way of ending means.
#include "base/http_fetch.h"

#include <curl/curl.h>

#include <mutex>

namespace veltra {

void InitialiseCurl() {
    static std::once_flag initialised;
    // call_once runs curl_global_init in one thread only; callers that arrive meanwhile wait until
    // it has returned.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlEasyCleanup::operator()(CURL* handle) const {
    curl_easy_cleanup(handle);
}
void CurlMultiCleanup::operator()(CURLM* handle) const {
    curl_multi_cleanup(handle);
}

CurlHandle MakeCurlHandle() {
    InitialiseCurl();
    // A null from curl_easy_init becomes an empty handle, which the caller must test.
    return CurlHandle(curl_easy_init());
}

CurlMulti MakeCurlMulti() {
    InitialiseCurl();
    return CurlMulti(curl_multi_init());
}

HttpBody::HttpBody(size_t limit) : HttpBody(limit, nullptr) {}

// The error buffer is CURL_ERROR_SIZE bytes, zeroed, so it reads as empty until libcurl writes a
// message.
HttpBody::HttpBody(size_t limit, Consumer consume)
    : limit(limit), consume(std::move(consume)), error(new char[CURL_ERROR_SIZE]()) {}

size_t HttpBody::Write(char* data, size_t size, size_t count, void* self) {
    auto* body = static_cast<HttpBody*>(self);
    const size_t length = size * count;
    // Compared with the room left rather than summing received and length, so kNoLimit cannot
    // overflow the sum.
    if (length > body->limit - body->received) {
        body->tooLarge = true;
        return 0;  // anything but length makes curl abort the transfer
    }
    if (body->consume) {
        // A refusal gets its own flag because it ends the transfer with the same zero return as
        // the size limit.
        if (!body->consume({data, length})) {
            body->refused = true;
            return 0;
        }
    } else {
        body->bytes.append(data, length);
    }
    // received counts bytes handed to a consumer too, so Size() means the same in both modes.
    body->received += length;
    return length;
}

bool HttpBody::Attach(CURL* handle) {
    // Cleared so a message from an earlier transfer through this body is not reported again.
    error[0] = '\0';
    bool ok = curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpBody::Write) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_WRITEDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error.get()) == CURLE_OK;
    // The option stops a body whose announced length is over the limit before it arrives; a body
    // without one is counted in Write.
    if (limit != kNoLimit) {
        ok = ok && curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                                    static_cast<curl_off_t>(limit)) == CURLE_OK;
    }
    return ok;
}

FetchOutcome HttpBody::Finish(CURL* handle, int curlCode, StatusRange ok) {
    FetchOutcome outcome;
    const auto code = static_cast<CURLcode>(curlCode);
    outcome.curlCode = curlCode;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
    if (code != CURLE_OK)
        outcome.detail = error[0] != '\0' ? error.get() : curl_easy_strerror(code);
    // libcurl keeps the buffer's address; detaching it lets the handle be reused after this body
    // is gone.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    // The body's own flags come first: a write callback that returns 0 ends in CURLE_WRITE_ERROR,
    // which would otherwise count as kBroken.
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        outcome.failure = FetchFailure::kTooLarge;
    } else if (refused) {
        outcome.failure = FetchFailure::kRefused;
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        outcome.failure = FetchFailure::kCancelled;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        outcome.failure = FetchFailure::kTimeout;
    } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
               code == CURLE_COULDNT_RESOLVE_PROXY) {
        outcome.failure = FetchFailure::kUnreachable;
    } else if (code == CURLE_HTTP_RETURNED_ERROR) {
        outcome.failure = FetchFailure::kHttpStatus;
    } else if (code != CURLE_OK) {
        outcome.failure = FetchFailure::kBroken;
    } else if (outcome.status < ok.first || outcome.status > ok.last) {
        outcome.failure = FetchFailure::kHttpStatus;
    }
    return outcome;
}

}  // namespace veltra
