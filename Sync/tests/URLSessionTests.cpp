#include "SyncTestSupport.h"

#include "Sync/WebDAV/DAVMultistatus.h"

#include <chrono>
#include <thread>

namespace zk::testing {
namespace {

size_t countOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(URLSession, BasicAndDigestAuthenticationWriteAndReadWithETags)
{
    ZK_REQUIRE_APACHE(apache);
    for (const std::string folder : {"/dav/", "/digest/"}) {
        SCOPED_TRACE(folder);
        URLSession session(credentials(apache->user, apache->password));
        std::string url = apache->httpURL(folder + "session-roundtrip.txt");
        FetchResult put = fetch(session, makeRequest(url, "PUT", "first version"));
        ASSERT_FALSE(put.error) << put.error->description();
        EXPECT_TRUE(put.status() == 201 || put.status() == 204) << put.status();
        FetchResult get = fetch(session, makeRequest(url));
        EXPECT_EQ(get.status(), 200);
        EXPECT_EQ(get.text(), "first version");
        ASSERT_TRUE(get.response->valueForHeader("etag"));  // header names compare without case

        // A conditional write with a stale ETag is refused, with the stored
        // body unchanged.
        URLRequest stale = makeRequest(url, "PUT", "second version");
        stale.setValue("\"not-the-etag\"", "If-Match");
        EXPECT_EQ(fetch(session, stale).status(), 412);
        // Apache marks the ETag of a file changed within the last second as
        // weak; its strong form matches once that second has passed.
        std::string eTag = *get.response->valueForHeader("ETag");
        if (eTag.starts_with("W/"))
            eTag.erase(0, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        URLRequest current = makeRequest(url, "PUT", "second version");
        current.setValue(eTag, "If-Match");
        EXPECT_EQ(fetch(session, current).status(), 204) << eTag;
        EXPECT_EQ(fetch(session, makeRequest(url)).text(), "second version");
    }
}

TEST(URLSession, WrongPasswordIsTriedOnceAndReachesTheCallerAs401)
{
    ZK_REQUIRE_APACHE(apache);
    URLSession session(credentials(apache->user, "wrong"));
    FetchResult result = fetch(session, makeRequest(apache->httpURL("/dav/wrong-password-probe")));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.status(), 401);
    // One request without a credential (the challenge), one with it.
    const std::string probe = "/dav/wrong-password-probe 401";
    std::string log = apache->requestLogOnce([&](const std::string& l) { return countOccurrences(l, probe) >= 2; });
    EXPECT_EQ(countOccurrences(log, probe), 2u);
}

TEST(URLSession, CredentialsNeverFollowARedirectToAnotherHost)
{
    ZK_REQUIRE_APACHE(apache);
    URLSession session(credentials(apache->user, apache->password));
    // Authenticate once, so that the session sends the credential at once.
    fetch(session, makeRequest(apache->httpURL("/dav/")));
    URLRequest request = makeRequest(apache->httpURL("/away"));
    request.setValue("Bearer secret-token", "Authorization");
    FetchResult result = fetch(session, request);
    ASSERT_FALSE(result.error) << result.error->description();
    EXPECT_EQ(result.status(), 200);
    EXPECT_NE(result.response->url.find("localhost"), std::string::npos);
    const std::string echoed = "localhost:" + std::to_string(apache->httpPort) + " GET /htdocs-echo";
    std::string log = apache->requestLogOnce([&](const std::string& l) { return l.find(echoed) != std::string::npos; });
    size_t line = log.find(echoed);
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.substr(line, log.find('\n', line) - line).find("auth=-") != std::string::npos, true)
        << log.substr(line, log.find('\n', line) - line);
}

TEST(URLSession, RedirectOnTheSameHostIsFollowedAndShownToTheRedirectHandler)
{
    ZK_REQUIRE_APACHE(apache);
    URLSession session(credentials(apache->user, apache->password));
    auto seen = std::make_shared<std::vector<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    bool done = false;
    long status = 0;
    session.dataTask(makeRequest(apache->httpURL("/samehost")),
                     {[&](const Data&, const std::optional<HTTPURLResponse>& response, const std::optional<Error>&) {
                          status = response ? response->statusCode : 0;
                          done = true;
                      },
                      nullptr,
                      [seen, mutex](const HTTPURLResponse& redirect, const URLRequest& next) {
                          std::lock_guard lock(*mutex);
                          seen->push_back(std::to_string(redirect.statusCode) + " " + next.url);
                      }});
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
    EXPECT_NE(status, 0);
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ((*seen)[0], "302 " + apache->httpURL("/dav/"));
}

TEST(URLSession, CancelledTaskNeverCallsBackEvenWhenItHadFinished)
{
    ZK_REQUIRE_APACHE(apache);
    URLSession session(credentials(apache->user, apache->password));
    int calls = 0;
    auto onDone = [&](const Data&, const std::optional<HTTPURLResponse>&, const std::optional<Error>&) { ++calls; };
    auto early = session.dataTask(makeRequest(apache->httpURL("/dav/")), {onDone, nullptr, nullptr});
    early->cancel();
    auto late = session.dataTask(makeRequest(apache->httpURL("/htdocs-echo")), {onDone, nullptr, nullptr});
    // Let the transfer end and its completion wait on the main loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    late->cancel();
    RunLoop::main().runUntil([] { return false; }, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fetch(session, makeRequest(apache->httpURL("/htdocs-echo"))).status(), 200);
}

TEST(URLSession, AnswerLargerThanTheLimitIsNotReadIntoMemory)
{
    ZK_REQUIRE_APACHE(apache);
    URLSessionConfiguration configuration = credentials(apache->user, apache->password);
    configuration.maximumResponseSize = 1000;
    URLSession session(std::move(configuration));
    std::string url = apache->httpURL("/dav/large-body.bin");
    ASSERT_FALSE(fetch(session, makeRequest(url, "PUT", std::string(100000, 'x'))).error);
    FetchResult result = fetch(session, makeRequest(url));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, ZKURLErrorDataLengthExceedsMaximum);
    EXPECT_LE(result.body.size(), 1000u);
}

TEST(URLSession, TransportFailuresBecomeClearErrors)
{
    ZK_REQUIRE_APACHE(apache);
    SilentServer silent;
    URLSession session({});
    URLRequest slow = makeRequest("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
    slow.timeoutInterval = 1;
    auto started = std::chrono::steady_clock::now();
    FetchResult timedOut = fetch(session, slow);
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->code, ZKURLErrorTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    FetchResult refused = fetch(session, makeRequest("http://127.0.0.1:" + std::to_string(freePort()) + "/"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, ZKURLErrorCannotConnectToHost);
    EXPECT_EQ(refused.error->localizedDescription, "Could not connect to the server.");

    FetchResult notHTTP = fetch(session, makeRequest("file:///etc/passwd"));
    ASSERT_TRUE(notHTTP.error);
    EXPECT_TRUE(notHTTP.body.empty());
}

TEST(URLSession, SelfSignedCertificateIsTrustedOnlyWhenPinnedForTheSession)
{
    ZK_REQUIRE_APACHE(apache);
    URLSession plain(credentials(apache->user, apache->password));
    FetchResult untrusted = fetch(plain, makeRequest(apache->httpsURL("/dav/")));
    ASSERT_TRUE(untrusted.error);
    EXPECT_EQ(untrusted.error->code, ZKURLErrorServerCertificateUntrusted);

    URLSessionConfiguration pinned = credentials(apache->user, apache->password);
    std::string certificate = apache->certificatePEM;
    pinned.trustedCertificate = [certificate] { return std::optional<std::string>(certificate); };
    URLSession trusting(std::move(pinned));
    URLRequest propfind = makeRequest(apache->httpsURL("/dav/"), "PROPFIND");
    propfind.setValue("0", "Depth");
    FetchResult ok = fetch(trusting, propfind);
    ASSERT_FALSE(ok.error) << ok.error->description();
    EXPECT_EQ(ok.status(), 207);

    // The pinned certificate does not vouch for another server's.
    FetchResult other = fetch(trusting, makeRequest("https://127.0.0.1:" + std::to_string(apache->expiredPort) + "/"));
    ASSERT_TRUE(other.error);

    // An expired certificate fails as such even when it is the pinned one.
    URLSessionConfiguration expired;
    std::string expiredCertificate = apache->expiredCertificatePEM;
    expired.trustedCertificate = [expiredCertificate] { return std::optional<std::string>(expiredCertificate); };
    URLSession expiredSession(std::move(expired));
    FetchResult stale = fetch(expiredSession, makeRequest("https://127.0.0.1:" + std::to_string(apache->expiredPort) + "/"));
    ASSERT_TRUE(stale.error);
    EXPECT_EQ(stale.error->code, ZKURLErrorServerCertificateHasBadDate);
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

// A PROPPATCH answers 207 even when a property was refused; the refusal is
// found in the answer.
TEST(DAVMultistatus, RefusedPropertyIsFoundInA207Answer)
{
    ZK_REQUIRE_APACHE(apache);
    URLSession session(credentials(apache->user, apache->password));
    std::string url = apache->httpURL("/dav/proppatch-target.txt");
    ASSERT_FALSE(fetch(session, makeRequest(url, "PUT", "x")).error);
    auto patch = [&](const std::string& property) {
        return fetch(session, makeRequest(url, "PROPPATCH",
                                          "<?xml version=\"1.0\"?><propertyupdate xmlns=\"DAV:\"><set><prop>" + property +
                                              "</prop></set></propertyupdate>"));
    };
    FetchResult stored = patch("<displayname>Plan</displayname>");
    EXPECT_EQ(stored.status(), 207);
    EXPECT_FALSE(firstRefusedPropertyStatus(stored.body));
    FetchResult refused = patch("<getetag>\"forged\"</getetag>");
    EXPECT_EQ(refused.status(), 207);
    auto status = firstRefusedPropertyStatus(refused.body);
    ASSERT_TRUE(status) << refused.text();
    EXPECT_NE(status->find("HTTP/1.1 "), std::string::npos);
}

} // namespace
} // namespace zk::testing
