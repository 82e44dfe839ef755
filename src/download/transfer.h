// The libcurl side of a download run: the one transfer handle of the run with its proxy
// settings, and the callbacks and helpers every transfer uses (proxy, writing into a file,
// progress with stop, the range probe and the resumed transfer).
#pragma once

#include "download/curl_api.h"

#include <cstdint>
#include <memory>
#include <string>

#include "download/progress_block.h"
#include "system/log.h"

namespace platform {
class Stream;
}

namespace zefi {

// Proxy of a run: exists only when the proxy text is not empty.
struct ProxySettings {
    std::string proxy;  // CURLOPT_PROXY text
    bool hasUserPassword = false;
    std::string userPassword;  // escaped user + ":" + escaped password, when hasUserPassword
};

// Sets the proxy options on handle: CURLOPT_PROXY when settings exist with a proxy text, and
// with a user-password text also CURLOPT_PROXYAUTH = CURLAUTH_ANY and CURLOPT_PROXYUSERPWD.
// Returns 1 when a proxy was set, else 0. Must be called right before every perform, because
// the handle is reset between transfers.
int ApplyProxy(CURL* handle, const ProxySettings* settings);

// The write callback of every transfer (CURLOPT_WRITEFUNCTION), with a platform::Stream* as
// CURLOPT_WRITEDATA: writes size * count bytes and returns the number of whole items written,
// as fwrite does; a short count makes libcurl fail the transfer with CURLE_WRITE_ERROR.
size_t WriteToFile(char* data, size_t size, size_t count, void* stream);

// The transfer-progress callback (CURLOPT_XFERINFOFUNCTION) with the run's ProgressBlock* as
// CURLOPT_XFERINFODATA: returns -1 (abort, CURLE_ABORTED_BY_CALLBACK) when the stop flag is not
// 0, else stores the download total and the count so far in the block and returns 0.
int TransferProgress(void* block, curl_off_t downloadTotal, curl_off_t downloadNow,
                     curl_off_t uploadTotal, curl_off_t uploadNow);

// "Range: bytes=<position>-", the header that resumes a transfer at position.
std::string ResumeRangeHeader(int64_t position);

class TransferSession;

// Whether the server of url answers a one-byte range request ("Range: bytes=0-0", no body)
// with status 206. Returns 1 or 0; the handle is reset afterwards. An address the session's
// rules refuse is not asked and gives 0.
int ProbeRangeSupport(TransferSession& session, const std::string& url);

// What one transfer came to.
struct TransferOutcome {
    // libcurl's code, with some of its own for answers that are not the data asked for: an
    // HTTP status outside 200-299 gives CURLE_HTTP_RETURNED_ERROR, an answer to a range
    // request that does not continue the file at the requested byte CURLE_RANGE_ERROR, a file
    // that would grow past its limit CURLE_FILESIZE_EXCEEDED, and an address (or a redirect)
    // that leaves https in a run that must keep it CURLE_UNSUPPORTED_PROTOCOL.
    CURLcode code = CURLE_OK;
    // The final HTTP status; 0 for an address that is not HTTP(S) or when nothing answered.
    long httpStatus = 0;
    // The system error code of the operation that failed (the file write, or the network call
    // inside libcurl), as a Win32 number; 0 when none is known.
    uint32_t systemError = 0;
};

// Whether an HTTP status is a success (200-299).
bool IsSuccessStatus(long status);

// The first byte position of a "Content-Range: bytes <first>-<last>/<size>" header line (name
// in any case, the line as the server sent it, line end included or not). False when the line
// is no such header, or its first position is not a decimal number that fits 63 bits.
bool ParseContentRangeStart(const std::string& line, int64_t* start);

// One transfer of url into file, through WriteToFile's way of writing but only once the
// answer is known to be the data: an HTTP answer outside 200-299 writes nothing. With
// resumeFrom >= 0 the request carries ResumeRangeHeader(resumeFrom) and the caller has left
// the file at that position: a 206 answer whose Content-Range starts there is appended, a 200
// answer empties the file and writes it from byte 0, any other answer writes nothing. With
// resumeFrom < 0 no range is asked and a 206 answer writes nothing. With maxFileSize >= 0 the
// file never grows past that many bytes: a longer answer fails with CURLE_FILESIZE_EXCEEDED.
// Sets the URL, the write and header callbacks and CURLOPT_FOLLOWLOCATION, applies the
// session's rules and proxy, and takes its header list off the handle again; the progress
// options stay as the caller set them. An address the rules refuse is not asked for. Writes
// "Http status " + status + " from " + url for an answer that was not a success, and a line
// for a refused address or redirect, to log.
TransferOutcome PerformChecked(TransferSession& session, const std::string& url,
                               platform::Stream& file, int64_t resumeFrom, LogStream& log,
                               int64_t maxFileSize = -1);

// The longest sites list, limitation file, package list or signature a run reads.
constexpr int64_t kMaxListBytes = 1024 * 1024;

// Rules that every transfer of a run follows besides its own options; set on the handle right
// before each perform, because the handle is reset between transfers.
struct TransferRules {
    // The run started at an https address: every later transfer, and every redirect, must be
    // https as well. Otherwise http and https are allowed; never any other protocol.
    bool httpsOnly = false;
    long connectTimeoutSeconds = 30;
    // A transfer that moves fewer than kLowSpeedBytes bytes a second for this long fails with
    // CURLE_OPERATION_TIMEDOUT, as a cut connection does.
    long lowSpeedSeconds = 60;
};
constexpr long kLowSpeedBytes = 100;

// A proxy text or a URL as logs show it: a password in its user-info replaced by "******"
// ("http://alice:******@host:3128"); a text without user-info as it is.
std::string HidePassword(const std::string& proxy);

// The transfer handle of one download run. Open() does the global init and creates the easy
// handle; the destructor (or Close()) cleans both up. One session per run, used by one thread.
class TransferSession {
  public:
    TransferSession() = default;
    ~TransferSession() { Close(); }
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    // curl_global_init(CURL_GLOBAL_ALL), log "Communication init session", curl_easy_init;
    // then, with a proxy, its log lines (the proxy as HidePassword shows it) and the escaped
    // user-password text (only when user and password are both non-empty; no password is ever
    // logged). False when no handle could be made (the proxy settings are still built).
    bool Open(const std::string& proxy, const std::string& user, const std::string& password,
              LogStream& log);
    // curl_easy_cleanup and curl_global_cleanup; safe to call twice.
    void Close();

    CURL* Handle() const { return m_handle; }
    // nullptr when the run has no proxy.
    const ProxySettings* Proxy() const { return m_proxy.get(); }

    void SetRules(const TransferRules& rules) { m_rules = rules; }
    const TransferRules& Rules() const { return m_rules; }
    // Whether the rules allow a transfer from url: an http or https address (its scheme as
    // libcurl parses it), https only when the rules say so.
    bool Allows(const std::string& url) const;
    // Sets the rules (allowed protocols of the transfer and of its redirects, timeouts) and
    // the proxy (ApplyProxy) on the handle.
    void Apply() const;

  private:
    CURL* m_handle = nullptr;
    bool m_globalInit = false;
    std::unique_ptr<ProxySettings> m_proxy;
    TransferRules m_rules;
};

}  // namespace zefi
