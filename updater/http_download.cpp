// libcurl easy transfer with timeouts, protocol limits and completeness checks.
#include "updater/http_download.h"

#include <curl/curl.h>

#include "base/http_fetch.h"
#include "base/text_case.h"
#include "updater/progress_display.h"

namespace veltra {
namespace {

// Fetch shares this state with OnProgress through libcurl's XFERINFODATA pointer. cancelled
// records that the abort came from the cancel flag, so Fetch reports a cancellation rather than
// libcurl's generic failure.
struct Transfer {
    ProgressDisplay* progress;
    const volatile std::sig_atomic_t* cancel;
    bool cancelled = false;
};

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
               curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // A nonzero return aborts the transfer inside libcurl. The flag is checked before the progress
    // update, so a cancelled download shows no further progress.
    if (transfer->cancel != nullptr && *transfer->cancel != 0) {
        transfer->cancelled = true;
        return 1;
    }
    if (transfer->progress != nullptr) transfer->progress->Update(downloaded, downloadTotal);
    return 0;
}

std::string Incomplete(int64_t received, int64_t expected) {
    return "下载不完整，收到 " + std::to_string(received) + " 字节，应为 " +
           std::to_string(expected) + " 字节 (incomplete download)";
}

}  // namespace

bool IsDownloadAddress(std::string_view address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

HttpDownload::HttpDownload(const DownloadOptions& options) : options(options) {}

DownloadResult HttpDownload::Fetch(const std::string& address, const Sink& sink,
                                   ProgressDisplay* progress) const {
    DownloadResult result;
    // A non-http address is refused before any libcurl handle is created.
    if (!IsDownloadAddress(address)) {
        result.error = "下载地址必须以 http:// 或 https:// 开头 (not an http address): " + address;
        return result;
    }
    const CurlHandle curl = MakeCurlHandle();
    if (!curl) {
        result.error = "无法启动下载 (libcurl failed to start)";
        return result;
    }
    Transfer transfer{progress, options.cancel};
    // The body is counted as it arrives: libcurl's own limit knows only an announced
    // length, and a chunked body announces none.
    HttpBody body(
        options.maxBytes > 0 ? static_cast<size_t>(options.maxBytes) : HttpBody::kNoLimit,
        [&sink](std::string_view piece) {
            return sink({reinterpret_cast<const unsigned char*>(piece.data()), piece.size()});
        });
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // Both the first request and every redirect are limited to http and https. A redirect to
    // another scheme surfaces as CURLE_UNSUPPORTED_PROTOCOL below.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(options.transferTimeout.count()));
    // With NOSIGNAL set, libcurl uses no signals for its timeouts.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // With FAILONERROR, a status of 400 or above fails the transfer instead of delivering the
    // error body to the sink.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "veltra-updater");
    body.Attach(handle);
    // The progress callback is switched on. It is also the only place the cancel flag is read.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    const FetchOutcome outcome = body.Finish(handle, code);
    const long status = outcome.status;
    // expected stays -1 when the reply gives no Content-Length, which skips the length comparison
    // below.
    curl_off_t expected = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    result.bytes = static_cast<int64_t>(body.Size());
    const std::string& why = outcome.detail;

    // The order of these checks matters. An aborted, oversized or refused transfer also ends with
    // a nonzero code, so those causes are checked first. An HTTP error status is checked before
    // the generic code test, and a non-error status without a file is reached only once code is
    // CURLE_OK.
    if (transfer.cancelled) {
        result.error = "更新已取消 (cancelled)";
    } else if (outcome.failure == FetchFailure::kTooLarge) {
        result.tooLarge = true;
        result.error = "下载的文件过大，超过 " + std::to_string(options.maxBytes) +
                       " 字节 (download too large)";
    } else if (outcome.failure == FetchFailure::kRefused) {
        result.writeFailed = true;
        result.error = "无法写入下载的文件 (write failed)";
    } else if (outcome.failure == FetchFailure::kHttpStatus && status >= 400) {
        result.error = "下载地址返回错误状态 HTTP " + std::to_string(status) +
                       " (the server answered with an error)";
    } else if (outcome.failure == FetchFailure::kTimeout) {
        result.error = "下载超时 (timed out): " + why;
    } else if (outcome.failure == FetchFailure::kUnreachable) {
        result.error = "无法连接下载地址 (cannot connect): " + why;
    } else if (code == CURLE_PARTIAL_FILE) {
        result.error = Incomplete(result.bytes, expected);
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
        result.error = "下载地址重定向次数过多 (too many redirects)";
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        result.error = "下载地址重定向到了不支持的协议 (only http and https): " + why;
    } else if (code != CURLE_OK) {
        result.error = "下载失败 (download failed): " + why;
    } else if (outcome.failure == FetchFailure::kHttpStatus) {
        result.error =
            "下载地址没有返回文件，HTTP " + std::to_string(status) + " (no file in the reply)";
    } else if (expected >= 0 && result.bytes != expected) {
        result.error = Incomplete(result.bytes, expected);
    } else if (result.bytes == 0) {
        result.error = "下载的文件是空的 (empty download)";
    } else {
        result.ok = true;
        // A final update shows the bar full, even when the last callback came before the last
        // bytes.
        if (progress != nullptr) progress->Update(result.bytes, result.bytes);
    }
    return result;
}

}  // namespace veltra
