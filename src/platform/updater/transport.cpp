/*
 * Performs one blocking HTTPS download with libcurl and hands the body to the caller's sink piece
 * by piece. Limits on time, speed and size come from the caller, with one preset for manifests and
 * one for packages. The write callback records why it stopped a transfer in a Sink on fetch's
 * stack, and fetch reads those flags afterwards to choose the error text.
 */
#include "transport.h"

#include <curl/curl.h>

#include <mutex>

namespace updater {

TransferLimits manifest_limits() {
    TransferLimits l;
    l.total_timeout_s = 30;
    l.max_bytes = 64 * 1024;
    return l;
}

// Stalls are caught by speed: a transfer staying below 1024 bytes per second for 30 seconds is
// ended.
TransferLimits package_limits() {
    TransferLimits l;
    l.low_speed_bytes_per_s = 1024;
    l.low_speed_time_s = 30;
    l.max_bytes = 256ull * 1024 * 1024;
    return l;
}

namespace {

// Borrows the caller's function by pointer, so it must not outlive the fetch call that made it.
struct Sink {
    const std::function<bool(std::string_view)>* fn;
    std::uint64_t max_bytes;
    std::uint64_t received = 0;
    bool too_large = false;
    bool refused = false;
};

// libcurl aborts when the callback returns a count other than n. The piece is counted before it is
// delivered, so one that crosses the limit never reaches the sink; a body of exactly max_bytes
// passes, and a limit of 0 means none.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
    s->received += n;
    if (s->max_bytes && s->received > s->max_bytes) {
        s->too_large = true;
        return 0;   // aborts the transfer
    }
    if (!(*s->fn)(std::string_view(data, n))) {
        s->refused = true;
        return 0;
    }
    return n;
}

// Fetches may run on several threads at once, so the process-wide set-up goes through call_once.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Transfer fetch(const std::string& url, const TransferLimits& limits, const std::optional<std::string>& ca_file,
               const std::function<bool(std::string_view)>& sink) {
    global_init();
    Transfer out;
    CURL* h = curl_easy_init();
    if (!h) {
        out.error = "error sending request: libcurl could not start";
        return out;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    Sink s{&sink, limits.max_bytes};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed, so the https restriction has to be set for them too.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);   // an error page's body is never kept
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (ca_file) {
        curl_easy_setopt(h, CURLOPT_CAINFO, ca_file->c_str());
        // Clears the default certificate folder, which would otherwise be trusted alongside the
        // given file.
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
    if (limits.total_timeout_s) curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.total_timeout_s);
    if (limits.low_speed_time_s) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes_per_s);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.low_speed_time_s);
    }
    // Refuses early when the server announces too large a size; on_body covers bodies whose size
    // was not announced.
    if (limits.max_bytes) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Ombrelune-updater");

    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);

    // Order matters: an abort by on_body comes back as a plain write error, so the flag is tested
    // before the result code.
    if (s.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
        out.too_large = true;
        out.error = "response body over " + std::to_string(limits.max_bytes) + " bytes";
    } else if ((rc == CURLE_OK || rc == CURLE_HTTP_RETURNED_ERROR) && status >= 400) {
        out.error = "HTTP " + std::to_string(status);
    } else if (rc != CURLE_OK) {
        // `refused` means the sink returned false; otherwise libcurl's detailed message is used,
        // or its general one when the buffer stayed empty.
        if (s.refused) out.error = "error sending request: the body could not be kept";
        else out.error = std::string("error sending request: ") + (errbuf[0] ? errbuf : curl_easy_strerror(rc));
    }
    return out;
}

}  // namespace updater
