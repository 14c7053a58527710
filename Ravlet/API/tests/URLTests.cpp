// URL values, downloads from a loopback server, and x-callback calls.
#include "Ravlet/API/tests/BuiltInFixture.h"
#include "Ravlet/API/tests/LoopbackHTTPServer.h"

#include "Ravlet/API/URLDownloader.h"

#include "Platform/Foundation/RunLoop.h"

#include <cstdio>
#include <fstream>

namespace zk::Ravlet::test {

TEST_F(ScriptAPITest, URLFromStringAndText)
{
    expectTexts({
        {"URL.fromString('a b')", "null"},
        {"URL.fromString('')", "null"},
        {"URL.fromString('1a:b')", "null"},
        {"URL.fromString('docs/readme.txt').string", "docs/readme.txt"},
        {"URL.fromString('https://example.com/a?b=c#d').string", "https://example.com/a?b=c#d"},
        {"URL.fromString('https://example.com/x').toString()", "https://example.com/x"},
        {"URL.fromString('https://example.com/x')", "[object URL: https://example.com/x]"},
        {"var u = URL.fromString('https://e.com/x'); var o = u.toObject; [o.string, o === u]", "https://e.com/x,false"},
    });
    EXPECT_EQ(message("URL.fromString(1)"),
              "Function URL.fromString argument \"string\" at index 0 requires a String, but was passed value of type Number");
}

TEST_F(ScriptAPITest, TellScriptRequestURLs)
{
    expectTexts({
        {"URL.tellScript('zarvik', 'a b').string", "zarvik://localhost/ravlet-run?script=a%20b"},
        {"URL.tellScript('zarvik', 'a&b=c', null).string", "zarvik://localhost/ravlet-run?script=a&b=c"},
        {"URL.tellScript('zarvik', 'x', [1, 2]).string", "zarvik://localhost/ravlet-run?script=x&arg=%5B1,2%5D"},
        {"URL.tellScript('zarvik', 'x', {k: 'v'}).string", "zarvik://localhost/ravlet-run?script=x&arg=%7B%22k%22:%22v%22%7D"},
        {"URL.tellScript('zarvik', 'x', 'y').string", "zarvik://localhost/ravlet-run?script=x&arg=%22y%22"},
        // No JSON form: the argument is sent empty.
        {"URL.tellScript('zarvik', 'x', [Infinity]).string", "zarvik://localhost/ravlet-run?script=x&arg="},
        {"URL.tellScript('no scheme', 'x')", "null"},
    });
}

class FetchTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        define("done", [this](Runtime&, const std::vector<Ref<Value>>& a) {
            outcome = a.empty() ? "(nothing)" : a[0]->toString();
            return std::nullopt;
        });
    }
    // Runs the script and the main loop until the script calls done().
    std::string fetch(const std::string& script)
    {
        outcome.reset();
        eval(script);
        RunLoop::main().runUntil([this] { return outcome.has_value(); }, 20);
        return outcome.value_or("(timed out)");
    }
    std::string fetchText(const std::string& url)
    {
        return fetch("URL.fromString('" + url + "').fetch(function (d) { done('data ' + d.toString()) }, "
                     "function (e) { done('error ' + (e instanceof Error)) })");
    }

    LoopbackHTTPServer server;
    std::optional<std::string> outcome;
};

TEST_F(FetchTest, BodiesArriveWhateverTheStatus)
{
    server.answer("/ok", {200, "hello", ""});
    server.answer("/gone", {404, "not here", ""});
    EXPECT_EQ(fetchText(server.url("/ok")), "data hello");
    EXPECT_EQ(fetchText(server.url("/gone")), "data not here");
    EXPECT_EQ(fetch("URL.fromString('" + server.url("/ok") + "').fetch(function (d) { done(String(d) + d.length) })"),
              "[object Data]5");
}

TEST_F(FetchTest, FailuresReachTheFailureFunction)
{
    // A port on which nothing listens.
    std::string closed = "http://127.0.0.1:1/x";
    EXPECT_EQ(fetchText(closed), "error true");
    EXPECT_NE(fetch("URL.fromString('" + closed + "').fetch(function () {}, function (e) { done(e.message) })"), "");
    // Without a failure function nothing is called, and the invocation still ends.
    outcome.reset();
    eval("URL.fromString('" + closed + "').fetch(function () { done('called') })");
    RunLoop::main().runUntil([this] { return runtime->pendingAsyncInvocationCount() == 0; }, 20);
    EXPECT_EQ(runtime->pendingAsyncInvocationCount(), 0u);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(outcome);
    EXPECT_EQ(fetchText("ftp://127.0.0.1/x"), "error true");
}

TEST_F(FetchTest, RedirectsKeepCredentialsWithTheirOrigin)
{
    std::string port = std::to_string(server.port());
    server.answer("/same", {302, "", "http://127.0.0.1:" + port + "/auth"});
    // Another host name for the same server is another origin.
    server.answer("/other", {302, "", "http://localhost:" + port + "/auth"});
    server.answer("/to-file", {302, "", "file:///etc/hostname"});
    std::string withCredentials = "http://user:secret@127.0.0.1:" + port;
    EXPECT_EQ(fetchText(withCredentials + "/auth"), "data Basic dXNlcjpzZWNyZXQ=");
    EXPECT_EQ(fetchText(withCredentials + "/other"), "data none");
    EXPECT_EQ(fetchText(server.url("/to-file")), "error true");
}

TEST_F(FetchTest, FileURLsAreRead)
{
    std::string path = ::testing::TempDir() + "ravlet-fetch.txt";
    std::ofstream(path) << "on disk";
    EXPECT_EQ(fetchText("file://" + path), "data on disk");
    std::remove(path.c_str());
}

TEST_F(FetchTest, ArgumentsAreChecked)
{
    expectMessages({
        {"URL.fromString('http://x/').fetch()", "Function URL.fetch argument \"success\" at index 0 requires a non-null value"},
        {"URL.fromString('http://x/').fetch(1)",
         "Function URL.fetch argument \"success\" at index 0 requires a value of type Function, but was given a value of type Number"},
        {"URL.fromString('http://x/').call(function () {}, 'no')",
         "Function URL.call argument \"failure\" at index 1 requires a value of type Function, but was given a value of type String"},
    });
}

class CallbackTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        URLDownloader::setURLOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override
    {
        URLDownloader::setUrlScheme(std::nullopt);
        URLDownloader::setURLOpener(nullptr);
        URLDownloader::forgetCallbacks(*runtime);
        ScriptAPITest::TearDown();
    }
    // The callback URL passed as `key` in the last opened URL.
    std::string callbackURL(const std::string& key)
    {
        return URLDownloader::queryValue(opened.back(), key).value_or("(none)");
    }

    std::vector<std::string> opened;
};

TEST_F(CallbackTest, NothingHappensWithoutAScheme)
{
    eval("URL.fromString('other://run').call(function () {})");
    EXPECT_TRUE(opened.empty());
}

TEST_F(CallbackTest, CallbacksAnswerOnce)
{
    URLDownloader::setUrlScheme("zarvik");
    eval("var got = []; URL.fromString('other://run?x=1').call(function (r) { got.push(r) }, function (m) { got.push('error ' + m) })");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("other://run?x=1&x-success=zarvik://localhost/ravlet-callback?id=", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("&x-error=zarvik://localhost/ravlet-callback?id="), std::string::npos);
    std::string success = callbackURL("x-success");
    std::string failure = callbackURL("x-error");

    URLDownloader::receivedCallback(success + "&result=%7B%22a%22%3A%5B1%2C2%5D%7D");
    EXPECT_EQ(text("JSON.stringify(got)"), "[{\"a\":[1,2]}]");
    // A replayed URL, or the other callback of the same call, runs nothing.
    URLDownloader::receivedCallback(success + "&result=2");
    URLDownloader::receivedCallback(failure + "&errorMessage=late");
    EXPECT_EQ(text("got.length"), "1");
}

TEST_F(CallbackTest, ResultsAndErrorsArrive)
{
    URLDownloader::setUrlScheme("zarvik");
    eval("var got = []; function s(r) { got.push(typeof r + ':' + r) } function f() { got.push('failed ' + arguments.length) }");
    auto callAndAnswer = [&](const std::string& key, const std::string& query) {
        eval("URL.fromString('other://run').call(s, f)");
        URLDownloader::receivedCallback(callbackURL(key) + query);
    };
    callAndAnswer("x-success", "&result=plain%20words");
    callAndAnswer("x-success", "&result=42");
    callAndAnswer("x-error", "");
    EXPECT_EQ(text("got.join('|')"), "string:plain words|number:42|failed 0");
    EXPECT_EQ(opened[0].find('?'), opened[0].find("?x-success"));
    // Unknown ids and URLs without an id do nothing.
    URLDownloader::receivedCallback("zarvik://localhost/ravlet-callback?id=nobody&result=1");
    URLDownloader::receivedCallback("zarvik://localhost/ravlet-callback");
    EXPECT_EQ(text("got.length"), "3");
    eval("URL.fromString('other://run').call(s)");
    EXPECT_EQ(opened.back().find("x-error"), std::string::npos);
}

} // namespace zk::Ravlet::test
