/*
 * Performs one GET through libcurl's easy interface and reports the final status, headers and any
 * transfer error. Static callbacks get the request back through the user pointer. The header
 * callback keeps only the last response block, and the body callback passes status and
 * Content-Length to the sink's Begin before the first Write. curl_ and sink_ point at the running
 * transfer only during Get.
 */
#include "viewer/update/UpdateRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>

namespace viewer {
namespace {

// OnProgress takes int64_t where libcurl passes curl_off_t, so the build stops if the two differ.
static_assert(std::is_same_v<curl_off_t, int64_t>);

constexpr long ConnectTimeoutSeconds = 30;
// A transfer slower than one byte per second for a minute has stalled; the automatic check
// must not keep its thread forever.
constexpr long StallSeconds = 60;

void InitLibrary() {
    static std::once_flag once;
    // call_once runs the global initialisation exactly once per process, even if two threads call
    // Get at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    // The four-iterator std::equal also demands equal lengths, so a longer header name never
    // matches.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

std::string& TestCertificateFile() {
    static std::string file;
    return file;
}

} // namespace

UpdateResponse UpdateRequest::Get(const std::string& url, const std::string& referer,
                                  UpdateBodySink& sink) {
    InitLibrary();
    UpdateResponse response;
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.transferError = "Cannot start a network transfer";
        return response;
    }
    char errors[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // 3xx answers come back to the caller, which counts them and refuses a switch from https to
    // http.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!TestCertificateFile().empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, TestCertificateFile().c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Sonoprobe");
    curl_easy_setopt(h, CURLOPT_REFERER, referer.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &UpdateRequest::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &UpdateRequest::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &UpdateRequest::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only with this option at 0, and that call is the only
    // way cancel_ reaches a running transfer.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    curl_ = h;
    sink_ = &sink;
    headerLines_.clear();
    bodyStarted_ = false;
    stoppedBySink_ = false;
    // These members are reset for each Get, so one request object can serve several transfers.
    CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    curl_ = nullptr;
    sink_ = nullptr;

    response.answered = response.status != 0;
    if (std::optional<std::string> length = HeaderValue(headerLines_, "Content-Length"))
        response.contentLength = ParseLength(*length);
    response.location = HeaderValue(headerLines_, "Location");
    // A sink's refusal makes the callback return 0, which libcurl ends as a write error. Here that
    // is an ordinary end, so no error text is set. A cancel through OnProgress is still reported.
    if (code != CURLE_OK && !stoppedBySink_)
        response.transferError = errors[0] ? errors : curl_easy_strerror(code);
    return response;
}

void UpdateRequest::TrustAlsoForTests(std::string certificateFile) {
    TestCertificateFile() = std::move(certificateFile);
}

std::optional<std::string> UpdateRequest::HeaderValue(const std::vector<std::string>& lines,
                                                      const std::string& name) {
    for (const std::string& line : lines) {
        size_t colon = line.find(':');
        // Only the text before the colon is compared, so "Content-Length : 5" does not match. The
        // first match wins and is trimmed, so "content-length:  1234" gives "1234".
        if (colon != std::string::npos && EqualNoCase(line.substr(0, colon), name))
            return Trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

uint64_t UpdateRequest::ParseLength(const std::string& value) {
    uint64_t length = 0;
    // from_chars stops at the first non-digit and takes no sign, so "12abc" gives 12, and "-5" or
    // "" give 0. Out of range leaves length untouched, so the largest value is returned, which
    // MaxInstallerSize then rejects.
    std::errc error = std::from_chars(value.data(), value.data() + value.size(), length).ec;
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<uint64_t>::max();
    return error == std::errc() ? length : 0;
}

size_t UpdateRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<UpdateRequest*>(self);
    std::string line(data, size * count);
    // Every status line starts a new header block (interim answers, a proxy's CONNECT answer);
    // only the last block belongs to the final response.
    if (line.rfind("HTTP/", 0) == 0)
        request->headerLines_.clear();
    // Lines arrive with their CRLF, which Trim removes. The blank line ending a block becomes an
    // empty entry.
    request->headerLines_.push_back(Trim(line));
    // Returning any count but the one given makes libcurl end the transfer.
    return size * count;
}

size_t UpdateRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<UpdateRequest*>(self);
    size_t bytes = size * count;
    // Status and length are read at the first body chunk, when the final header block is complete.
    if (!request->bodyStarted_) {
        request->bodyStarted_ = true;
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(request->curl_), CURLINFO_RESPONSE_CODE, &status);
        std::optional<std::string> length = HeaderValue(request->headerLines_, "Content-Length");
        if (!request->sink_->Begin(status, length ? ParseLength(*length) : 0))
            return request->Stop();
    }
    if (!request->sink_->Write(data, bytes))
        return request->Stop();
    return bytes;
}

int UpdateRequest::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t) {
    // A nonzero return makes libcurl abort the transfer with a callback error.
    return static_cast<UpdateRequest*>(self)->cancel_.load() ? 1 : 0;
}

size_t UpdateRequest::Stop() {
    stoppedBySink_ = true;
    return 0;
}

} // namespace viewer
