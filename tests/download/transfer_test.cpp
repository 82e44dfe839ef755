// Tests of the transfer handle's helpers against real HTTP on 127.0.0.1: the proxy (tinyproxy
// with Basic authentication), writing into a file, progress and stop, the range probe and the
// resumed transfer.
#include "download/transfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "download/package_list.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/os_error.h"
#include "platform/stream.h"
#include "support/child_process.h"
#include "support/http_server.h"
#include "support/temp_prefix.h"
#include "ui/scripted_host.h"

namespace {

using testsupport::HttpReply;
using testsupport::HttpServer;

// A body whose every byte depends on its position, so that a misplaced part shows.
std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return text;
}

class TransferTest : public testsupport::PrefixTest {
  protected:
    void SetUp() override {
        PrefixTest::SetUp();
        ASSERT_TRUE(m_server.Ok());
        ASSERT_TRUE(m_log.Open("C:\\inetzefi.log"));
        m_host = std::make_unique<ui::ScriptedHost>("", m_messages);
        m_scoped = std::make_unique<ui::ScopedHost>(*m_host);
    }
    void TearDown() override {
        m_session.Close();
        m_scoped.reset();
        m_log.Close();
        PrefixTest::TearDown();
    }
    std::string Log() { return m_prefix->ReadHostFile("drive_c/inetzefi.log"); }

    // Downloads url into C:\<name> through the session's handle; returns libcurl's code.
    CURLcode Download(const std::string& url, platform::Stream& file) {
        CURL* handle = m_session.Handle();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, zefi::WriteToFile);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(&file));
        zefi::ApplyProxy(handle, m_session.Proxy());
        return curl_easy_perform(handle);
    }

    HttpServer m_server;
    zefi::LogStream m_log;
    zefi::TransferSession m_session;
    std::ostringstream m_messages;
    std::unique_ptr<ui::ScriptedHost> m_host;
    std::unique_ptr<ui::ScopedHost> m_scoped;
};

TEST_F(TransferTest, SessionWithoutProxyHasNoSettings) {
    ASSERT_TRUE(m_session.Open("", "user", "secret", m_log));
    EXPECT_NE(m_session.Handle(), nullptr);
    EXPECT_EQ(m_session.Proxy(), nullptr);
    EXPECT_EQ(zefi::ApplyProxy(m_session.Handle(), m_session.Proxy()), 0);
    EXPECT_EQ(Log(), "Communication init session\r\n");
}

TEST_F(TransferTest, ProxyCredentialsAreEscapedAndThePasswordIsNeverLogged) {
    ASSERT_TRUE(m_session.Open("127.0.0.1:3128", "us er", "p%41:w@d", m_log));
    ASSERT_NE(m_session.Proxy(), nullptr);
    EXPECT_EQ(m_session.Proxy()->proxy, "127.0.0.1:3128");
    EXPECT_TRUE(m_session.Proxy()->hasUserPassword);
    EXPECT_EQ(m_session.Proxy()->userPassword, "us%20er:p%2541%3Aw%40d");
    EXPECT_EQ(zefi::ApplyProxy(m_session.Handle(), m_session.Proxy()), 1);
    EXPECT_EQ(Log(),
              "Communication init session\r\n"
              "Communication setting proxy: 127.0.0.1:3128\r\n"
              "Communication setting proxy user and pwd: us er ******\r\n");
}

TEST_F(TransferTest, ProxyCredentialsNeedBothUserAndPassword) {
    ASSERT_TRUE(m_session.Open("127.0.0.1:3128", "user", "", m_log));
    ASSERT_NE(m_session.Proxy(), nullptr);
    EXPECT_FALSE(m_session.Proxy()->hasUserPassword);
    m_session.Close();
    ASSERT_TRUE(m_session.Open("127.0.0.1:3128", "", "secret", m_log));
    EXPECT_FALSE(m_session.Proxy()->hasUserPassword);
    EXPECT_EQ(Log().find("user and pwd"), std::string::npos);
}

TEST_F(TransferTest, WriteToFileStoresTheBodyAndProgressCountsIt) {
    std::string body = Pattern(100000);
    m_server.Set("/image.iso", HttpReply{200, body});
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    zefi::ProgressBlock progress;
    CURL* handle = m_session.Handle();
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, static_cast<void*>(&progress));
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, zefi::TransferProgress);
    platform::Stream file;
    ASSERT_TRUE(file.Open("C:\\image.iso", "wb"));
    EXPECT_EQ(Download(m_server.Url("/image.iso"), file), CURLE_OK);
    file.Close();
    EXPECT_EQ(m_prefix->ReadHostFile("drive_c/image.iso"), body);
    EXPECT_EQ(progress.totalBytes.load(), 100000);
    EXPECT_EQ(progress.doneBytes.load(), 100000);
}

TEST_F(TransferTest, StopFlagAbortsAStalledTransfer) {
    HttpReply stalled{200, Pattern(50000)};
    stalled.cutAfter = 1000;
    stalled.holdAfterCut = true;
    m_server.Set("/image.iso", stalled);
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    zefi::ProgressBlock progress;
    progress.stopFlag = zefi::ProgressBlock::kStop;
    CURL* handle = m_session.Handle();
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, static_cast<void*>(&progress));
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, zefi::TransferProgress);
    platform::Stream file;
    ASSERT_TRUE(file.Open("C:\\image.iso", "wb"));
    EXPECT_EQ(Download(m_server.Url("/image.iso"), file), CURLE_ABORTED_BY_CALLBACK);
}

TEST(TransferProgress, StoresCountersOnlyWhileRunning) {
    zefi::ProgressBlock progress;
    EXPECT_EQ(zefi::TransferProgress(&progress, 5000, 1200, 0, 0), 0);
    EXPECT_EQ(progress.totalBytes.load(), 5000);
    EXPECT_EQ(progress.doneBytes.load(), 1200);
    progress.stopFlag = zefi::ProgressBlock::kStop;
    EXPECT_EQ(zefi::TransferProgress(&progress, 5000, 2400, 0, 0), -1);
    EXPECT_EQ(progress.doneBytes.load(), 1200);
    progress.stopFlag = zefi::ProgressBlock::kFinished;
    EXPECT_EQ(zefi::TransferProgress(&progress, 5000, 2400, 0, 0), -1);
}

TEST_F(TransferTest, ProbeSeesWhetherTheServerHonoursRanges) {
    HttpReply ranged{200, Pattern(4000)};
    HttpReply whole{200, Pattern(4000)};
    whole.honourRanges = false;
    m_server.Set("/ranged/list.txt", ranged);
    m_server.Set("/whole/list.txt", whole);
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    EXPECT_EQ(zefi::ProbeRangeSupport(m_session, m_server.Url("/ranged/list.txt")), 1);
    EXPECT_EQ(zefi::ProbeRangeSupport(m_session, m_server.Url("/whole/list.txt")), 0);
    auto requests = m_server.RequestsFor("/ranged/list.txt");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].Header("Range"), "bytes=0-0");
}

TEST_F(TransferTest, ProbeOfAnUnreachableServerSaysNo) {
    uint16_t port = testsupport::FreeLoopbackPort();
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    EXPECT_EQ(zefi::ProbeRangeSupport(m_session,
                                      "http://127.0.0.1:" + std::to_string(port) + "/list.txt"),
              0);
}

TEST_F(TransferTest, RetryResumesAtTheFilePositionAndAppends) {
    std::string body = Pattern(40000);
    HttpReply cut{200, body};
    cut.cutAfter = 12345;
    m_server.Script("/image.iso", {cut, HttpReply{200, body}});
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    platform::Stream file;
    ASSERT_TRUE(file.Open("C:\\image.iso", "wb"));
    EXPECT_EQ(Download(m_server.Url("/image.iso"), file), CURLE_PARTIAL_FILE);
    int64_t position = file.Tell();
    EXPECT_EQ(position, 12345);
    EXPECT_EQ(
        zefi::PerformChecked(m_session, m_server.Url("/image.iso"), file, position, m_log).code,
        CURLE_OK);
    file.Close();
    EXPECT_EQ(m_prefix->ReadHostFile("drive_c/image.iso"), body);
    auto requests = m_server.RequestsFor("/image.iso");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].HasHeader("Range"));
    EXPECT_EQ(requests[1].Header("Range"), "bytes=12345-");
    EXPECT_EQ(zefi::ResumeRangeHeader(41943040), "Range: bytes=41943040-");

    // The header list is gone from the handle after the retry.
    platform::Stream again;
    ASSERT_TRUE(again.Open("C:\\again.iso", "wb"));
    EXPECT_EQ(zefi::PerformChecked(m_session, m_server.Url("/image.iso"), again, -1, m_log).code,
              CURLE_OK);
    requests = m_server.RequestsFor("/image.iso");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[2].HasHeader("Range"));
}

TEST_F(TransferTest, RetryFromTheStartRewritesTheFile) {
    std::string body = Pattern(30000);
    HttpReply cut{200, body};
    cut.cutAfter = 7000;
    cut.honourRanges = false;
    HttpReply whole{200, body};
    whole.honourRanges = false;
    m_server.Script("/image.iso", {cut, whole});
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    platform::Stream file;
    ASSERT_TRUE(file.Open("C:\\image.iso", "wb"));
    EXPECT_EQ(Download(m_server.Url("/image.iso"), file), CURLE_PARTIAL_FILE);
    ASSERT_TRUE(file.Seek(0, 0));
    EXPECT_EQ(zefi::PerformChecked(m_session, m_server.Url("/image.iso"), file, -1, m_log).code,
              CURLE_OK);
    file.Close();
    EXPECT_EQ(m_prefix->ReadHostFile("drive_c/image.iso"), body);
    EXPECT_FALSE(m_server.RequestsFor("/image.iso")[1].HasHeader("Range"));
}

// One checked transfer of /image.iso into C:\image.iso, which holds *prefix first; with
// resumeFrom >= 0 the file is left at that position. The file's contents end up in *after.
zefi::TransferOutcome CheckedInto(zefi::TransferSession& session, const std::string& url,
                                  const std::string& prefix, int64_t resumeFrom, std::string* after,
                                  testsupport::TempPrefix& machine, int64_t maxFileSize = -1) {
    machine.WriteHostFile("drive_c/image.iso", prefix);
    platform::Stream file;
    EXPECT_TRUE(file.Open("C:\\image.iso", "r+b"));
    file.Seek(0, 2);
    zefi::LogStream log;
    zefi::TransferOutcome outcome =
        zefi::PerformChecked(session, url, file, resumeFrom, log, maxFileSize);
    file.Close();
    *after = machine.ReadHostFile("drive_c/image.iso");
    return outcome;
}

TEST_F(TransferTest, AnswerOutsideTwoHundredsWritesNothingAndNamesItsStatus) {
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    for (int status : {404, 500, 302, 416}) {
        SCOPED_TRACE(status);
        m_server.Set("/image.iso", HttpReply{status, "<html>error page</html>"});
        std::string after;
        zefi::TransferOutcome outcome =
            CheckedInto(m_session, m_server.Url("/image.iso"), "kept", -1, &after, *m_prefix);
        EXPECT_EQ(outcome.code, CURLE_HTTP_RETURNED_ERROR);
        EXPECT_EQ(outcome.httpStatus, status);
        EXPECT_EQ(after, "kept");
    }
    // Without a body too.
    m_server.Set("/image.iso", HttpReply{500, ""});
    std::string after;
    EXPECT_EQ(
        CheckedInto(m_session, m_server.Url("/image.iso"), "kept", -1, &after, *m_prefix).code,
        CURLE_HTTP_RETURNED_ERROR);
    EXPECT_EQ(after, "kept");
}

TEST_F(TransferTest, ResumeAppendsOnlyAMatchingPartialAnswer) {
    const std::string body = Pattern(30000);
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    std::string after;

    // 206 from the byte asked for: appended.
    m_server.Set("/image.iso", HttpReply{200, body});
    zefi::TransferOutcome outcome = CheckedInto(m_session, m_server.Url("/image.iso"),
                                                body.substr(0, 1000), 1000, &after, *m_prefix);
    EXPECT_EQ(outcome.code, CURLE_OK);
    EXPECT_EQ(outcome.httpStatus, 206);
    EXPECT_EQ(after, body);

    // 200 instead: the whole file again from byte 0, not appended.
    HttpReply whole{200, body};
    whole.honourRanges = false;
    m_server.Set("/image.iso", whole);
    outcome = CheckedInto(m_session, m_server.Url("/image.iso"), body.substr(0, 1000), 1000, &after,
                          *m_prefix);
    EXPECT_EQ(outcome.code, CURLE_OK);
    EXPECT_EQ(outcome.httpStatus, 200);
    EXPECT_EQ(after, body);

    // 206 from another byte: nothing written (neither a doubled nor a skipped byte).
    for (int64_t start : {0, 999, 1001}) {
        SCOPED_TRACE(start);
        HttpReply wrong{200, body};
        wrong.rangeStartOverride = start;
        m_server.Set("/image.iso", wrong);
        outcome = CheckedInto(m_session, m_server.Url("/image.iso"), body.substr(0, 1000), 1000,
                              &after, *m_prefix);
        EXPECT_EQ(outcome.code, CURLE_RANGE_ERROR);
        EXPECT_EQ(outcome.httpStatus, 206);
        EXPECT_EQ(after, body.substr(0, 1000));
    }

    // 416: nothing written.
    m_server.Set("/image.iso", HttpReply{200, body.substr(0, 500)});
    outcome = CheckedInto(m_session, m_server.Url("/image.iso"), body.substr(0, 1000), 1000, &after,
                          *m_prefix);
    EXPECT_EQ(outcome.code, CURLE_HTTP_RETURNED_ERROR);
    EXPECT_EQ(outcome.httpStatus, 416);
    EXPECT_EQ(after, body.substr(0, 1000));

    // A 206 to a request without a range is not the file either.
    HttpReply partial{200, body};
    partial.rangeStartOverride = 0;
    m_server.Set("/image.iso", partial);
    outcome = CheckedInto(m_session, m_server.Url("/image.iso"), "", -1, &after, *m_prefix);
    EXPECT_EQ(outcome.code, CURLE_OK);  // no range asked: the server answers 200
    EXPECT_EQ(after, body);
}

TEST_F(TransferTest, FailedConnectionGivesTheSystemErrorAndOtherProtocolsAreRefused) {
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    std::string after;
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/image.iso";
    zefi::TransferOutcome outcome = CheckedInto(m_session, dead, "kept", -1, &after, *m_prefix);
    EXPECT_EQ(outcome.code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(outcome.systemError, platform::kWsaConnRefused);
    EXPECT_EQ(outcome.httpStatus, 0);
    EXPECT_EQ(after, "kept");

    // A list or a redirect may name any address: only http and https are ever fetched.
    m_prefix->WriteHostFile("served.txt", "plain file");
    for (const std::string& url :
         {"file://" + m_prefix->Host("served.txt"), std::string("ftp://127.0.0.1/served.txt"),
          std::string("dict://127.0.0.1/served.txt")}) {
        outcome = CheckedInto(m_session, url, "kept", -1, &after, *m_prefix);
        EXPECT_EQ(outcome.code, CURLE_UNSUPPORTED_PROTOCOL) << url;
        EXPECT_EQ(after, "kept");
    }
    m_server.Set(
        "/moved.txt",
        HttpReply{
            302, "", true, -1, false, {{"Location", "file://" + m_prefix->Host("served.txt")}}});
    outcome = CheckedInto(m_session, m_server.Url("/moved.txt"), "kept", -1, &after, *m_prefix);
    EXPECT_EQ(outcome.code, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(after, "kept");
}

// A run that started at an https address refuses http, also behind a redirect; a run started
// at an http address (an administrator's own -m) goes on over http.
TEST_F(TransferTest, HttpsOnlyRunRefusesPlainHttp) {
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    m_server.Set("/image.iso", HttpReply{200, "data"});
    std::string after;
    EXPECT_EQ(CheckedInto(m_session, m_server.Url("/image.iso"), "", -1, &after, *m_prefix).code,
              CURLE_OK);
    zefi::TransferRules rules;
    rules.httpsOnly = true;
    m_session.SetRules(rules);
    EXPECT_EQ(CheckedInto(m_session, m_server.Url("/image.iso"), "", -1, &after, *m_prefix).code,
              CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(zefi::ProbeRangeSupport(m_session, m_server.Url("/image.iso")), 0);
    EXPECT_TRUE(m_server.Requests().size() == 1u) << "refused addresses are never asked";
}

// A server that answers and then sends nothing more fails the transfer like a cut connection
// once the low-speed time has passed, instead of keeping the run waiting for ever.
TEST_F(TransferTest, SilentServerTimesOut) {
    HttpReply silent{200, Pattern(50000)};
    silent.cutAfter = 10;
    silent.holdAfterCut = true;
    m_server.Set("/image.iso", silent);
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    zefi::TransferRules rules;
    rules.lowSpeedSeconds = 1;
    m_session.SetRules(rules);
    std::string after;
    EXPECT_EQ(CheckedInto(m_session, m_server.Url("/image.iso"), "", -1, &after, *m_prefix).code,
              CURLE_OPERATION_TIMEDOUT);
}

TEST_F(TransferTest, FileNeverGrowsPastItsLimit) {
    ASSERT_TRUE(m_session.Open("", "", "", m_log));
    const std::string body = Pattern(5000);
    std::string after;
    m_server.Set("/image.iso", HttpReply{200, body});
    EXPECT_EQ(
        CheckedInto(m_session, m_server.Url("/image.iso"), "", -1, &after, *m_prefix, 5000).code,
        CURLE_OK);
    EXPECT_EQ(after, body);
    EXPECT_EQ(
        CheckedInto(m_session, m_server.Url("/image.iso"), "", -1, &after, *m_prefix, 4999).code,
        CURLE_FILESIZE_EXCEEDED);
    EXPECT_LE(after.size(), 4999u);
    // Without a declared length only the bytes count.
    HttpReply chunked{200, body};
    chunked.sendLength = false;
    m_server.Set("/image.iso", chunked);
    EXPECT_EQ(
        CheckedInto(m_session, m_server.Url("/image.iso"), "", -1, &after, *m_prefix, 4000).code,
        CURLE_FILESIZE_EXCEEDED);
    EXPECT_LE(after.size(), 4000u);
    // A resumed file counts what it holds already.
    m_server.Set("/image.iso", HttpReply{200, body});
    EXPECT_EQ(CheckedInto(m_session, m_server.Url("/image.iso"), body.substr(0, 3000), 3000, &after,
                          *m_prefix, 4999)
                  .code,
              CURLE_FILESIZE_EXCEEDED);
    EXPECT_LE(after.size(), 4999u);
}

TEST(ContentRange, StartIsParsedWithoutOverflow) {
    int64_t start = -1;
    EXPECT_TRUE(zefi::ParseContentRangeStart("Content-Range: bytes 41943040-99/100\r\n", &start));
    EXPECT_EQ(start, 41943040);
    EXPECT_TRUE(zefi::ParseContentRangeStart("content-RANGE: bytes 9223372036854775807-", &start));
    EXPECT_EQ(start, INT64_MAX);
    EXPECT_FALSE(
        zefi::ParseContentRangeStart("Content-Range: bytes 9223372036854775808-1/2", &start));
    EXPECT_FALSE(zefi::ParseContentRangeStart("Content-Range: bytes 99999999999999999999999999-1/2",
                                              &start));
    EXPECT_FALSE(zefi::ParseContentRangeStart("Content-Range: bytes -1/2", &start));
    EXPECT_FALSE(zefi::ParseContentRangeStart("Content-Range: bytes 12", &start));
    EXPECT_FALSE(zefi::ParseContentRangeStart("Content-Length: 12", &start));
}

TEST(HidePassword, PasswordNeverShows) {
    EXPECT_EQ(zefi::HidePassword("http://alice:secret@proxy:3128"),
              "http://alice:******@proxy:3128");
    EXPECT_EQ(zefi::HidePassword("alice:se@cret@proxy:3128"), "alice:******@proxy:3128");
    EXPECT_EQ(zefi::HidePassword("socks5://alice@proxy:1080/"),
              "socks5://alice:******@proxy:1080/");
    EXPECT_EQ(zefi::HidePassword("proxy.firma.cz:3128"), "proxy.firma.cz:3128");
    EXPECT_EQ(zefi::HidePassword("http://proxy:3128/a@b"), "http://proxy:3128/a@b");
}

// tinyproxy on 127.0.0.1 with Basic authentication, ended with the test.
class ProxyTest : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        std::string tinyproxy = testsupport::FindProgram("tinyproxy");
        if (tinyproxy.empty()) GTEST_SKIP() << "tinyproxy is not installed";
        for (int attempt = 0; attempt < 3 && !m_proxyUp; ++attempt) {
            m_port = testsupport::FreeLoopbackPort();
            m_prefix->WriteHostFile("tinyproxy.conf", "Port " + std::to_string(m_port) +
                                                          "\nListen 127.0.0.1\nTimeout 30\n"
                                                          "MaxClients 20\nLogLevel Info\n"
                                                          "Allow 127.0.0.1\n"
                                                          "BasicAuth zefi s3cret-pw\n");
            ASSERT_TRUE(m_proxy.Start({tinyproxy, "-d", "-c", m_prefix->Host("tinyproxy.conf")},
                                      300, m_prefix->Host("tinyproxy.out")));
            m_proxyUp = testsupport::WaitForTcpPort(m_port, 5000);
            if (!m_proxyUp) m_proxy.Stop();
        }
        if (!m_proxyUp) GTEST_SKIP() << "tinyproxy did not start";
        ASSERT_TRUE(platform::SetCurrentDirectory("C:\\"));
        ASSERT_TRUE(platform::CreateDirectory("C:\\dst"));
        m_server.Set("/sites.txt", HttpReply{200, "cz " + m_server.Url("/pkg/list.txt") + " " +
                                                      m_server.Url("/pkg/limit.txt") + "\n"});
        m_server.Set("/pkg/limit.txt", HttpReply{200, "a.dat disk2.iso\n"});
        m_server.Set("/pkg/list.txt", HttpReply{200,
                                                "0123456789abcdef0123456789abcdef disk1.iso\n"
                                                "fedcba9876543210fedcba9876543210 disk2.iso\n"});
    }
    void TearDown() override {
        m_proxy.Stop();
        TransferTest::TearDown();
    }

    int32_t Fetch(zefi::ImageList* list, int32_t* count) {
        zefi::PackageListRequest request;
        request.masterUrl = m_server.Url("/sites.txt");
        request.destinationDir = "C:\\dst";
        zefi::PackageListFetch fetch = zefi::FetchPackageList(m_session, request, m_log);
        *list = fetch.list.release();
        *count = fetch.count;
        return fetch.result;
    }

    testsupport::ChildProcess m_proxy;
    uint16_t m_port = 0;
    bool m_proxyUp = false;
};

TEST_F(ProxyTest, EveryTransferGoesThroughTheProxyWithItsCredentials) {
    ASSERT_TRUE(m_session.Open("127.0.0.1:" + std::to_string(m_port), "zefi", "s3cret-pw", m_log));
    zefi::ImageList list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(Fetch(&list, &count), zefi::kFetchOk);
    zefi::ImageListPtr owner(list);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(zefi::ProbeRangeSupport(m_session, m_server.Url("/pkg/list.txt")), 1);
    auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 4u);  // sites list, limitation file, package list, probe
    for (const auto& request : requests) {
        EXPECT_NE(request.Header("Via").find("tinyproxy"), std::string::npos) << request.path;
    }
    EXPECT_EQ(Log().find("s3cret-pw"), std::string::npos);
}

TEST_F(ProxyTest, WrongCredentialsAreRefusedByTheProxy) {
    ASSERT_TRUE(m_session.Open("127.0.0.1:" + std::to_string(m_port), "zefi", "wrong", m_log));
    zefi::ImageList list = nullptr;
    int32_t count = 0;
    // The proxy's refusal is a failed transfer of the sites list, not a list to parse.
    EXPECT_EQ(Fetch(&list, &count), zefi::kFetchSitesFailed);
    // tinyproxy refuses wrong Basic credentials with 401.
    EXPECT_NE(Log().find("Http status 401 from "), std::string::npos) << Log();
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(m_server.Requests().empty());
}

}  // namespace
