#include "Platform/Service/ServiceConnection.h"
#include "Platform/Service/ServiceMessage.h"
#include "Platform/Service/ServiceOutputDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace zk {
namespace {

struct Collected {
    std::vector<std::string> errChunks;
    std::string out;
    std::string err() const
    {
        std::string all;
        for (const std::string& chunk : errChunks)
            all += chunk;
        return all;
    }
};

Ref<ServiceConnection> connect(Collected& collected)
{
    Ref<ServiceConnection> connection = make<ServiceConnection>(ZK_SERVICE_TEST_HELPER);
    connection->setOutputHandler([&collected](ServiceStream stream, const std::string& text) {
        if (stream == ServiceStream::StandardOutput)
            collected.out += text;
        else
            collected.errChunks.push_back(text);
    });
    Error error;
    EXPECT_TRUE(connection->resume(&error)) << error.localizedDescription;
    return connection;
}

TEST(ServiceConnectionTests, RepliesAndCollectsOutputInChunks)
{
    Collected collected;
    Ref<ServiceConnection> connection = connect(collected);
    Error error;
    std::optional<Value> reply = connection->sendRequest(ValueDictionary{{"do", "echo"}, {"n", 7}}, 30, &error);
    ASSERT_TRUE(reply) << error.localizedDescription;
    EXPECT_EQ((*reply)["n"].integerValue(), 7);

    // 10,000 bytes written at once arrive whole, in chunks of at most 4096
    // bytes; output without a line end is not lost.
    std::string line(99, 'x');
    line += '\n';
    reply = connection->sendRequest(ValueDictionary{{"do", "write"}, {"text", line}, {"count", 100}}, 30, &error);
    ASSERT_TRUE(reply) << error.localizedDescription;
    connection->invalidate();
    EXPECT_EQ(collected.err().size(), 10000u);
    EXPECT_GE(collected.errChunks.size(), 3u);
    for (const std::string& chunk : collected.errChunks)
        EXPECT_LE(chunk.size(), kServiceOutputChunkSize);
    EXPECT_EQ(collected.out, "out");
}

TEST(ServiceConnectionTests, ServiceThatDiesOrHangsGivesAnErrorNotAHang)
{
    struct Case {
        const char* action;
        double timeLimit;
        long code;
    };
    for (const Case& test : {Case{"crash", 30, ServiceInterruptedError}, Case{"hang", 1, ServiceTimeoutError},
                             Case{"silent", 1, ServiceTimeoutError}}) {
        SCOPED_TRACE(test.action);
        Collected collected;
        Ref<ServiceConnection> connection = connect(collected);
        auto start = std::chrono::steady_clock::now();
        Error error;
        EXPECT_FALSE(connection->sendRequest(ValueDictionary{{"do", test.action}}, test.timeLimit, &error));
        EXPECT_EQ(error.domain, ServiceErrorDomain);
        EXPECT_EQ(error.code, test.code);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        if (std::string(test.action) == "crash") {
            EXPECT_NE(error.localizedDescription.find("signal"), std::string::npos) << error.localizedDescription;
            EXPECT_NE(collected.err().find("about to crash"), std::string::npos);
        }
    }
}

TEST(ServiceConnectionTests, ServiceKilledFromOutsideGivesAnError)
{
    Collected collected;
    Ref<ServiceConnection> connection = connect(collected);
    std::thread killer([pid = connection->processIdentifier()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, SIGKILL);
    });
    Error error;
    EXPECT_FALSE(connection->sendRequest(ValueDictionary{{"do", "hang"}}, 60, &error));
    killer.join();
    EXPECT_EQ(error.code, ServiceInterruptedError);
}

TEST(ServiceConnectionTests, MissingProgramCannotStart)
{
    ServiceConnection connection("/nonexistent/service");
    Error error;
    EXPECT_FALSE(connection.resume(&error));
    EXPECT_EQ(error.code, ServiceLaunchError);
}

TEST(ServiceOutputDecoderTests, KeepsSplitCharactersAndMarksBadBytes)
{
    ServiceOutputDecoder decoder;
    // "é" split between two reads arrives whole in the second text.
    EXPECT_EQ(decoder.decode("ab\xC3"), "ab");
    EXPECT_EQ(decoder.decode("\xA9z"), "\xC3\xA9z");
    // A byte that is no UTF-8 becomes U+FFFD instead of dropping the chunk.
    EXPECT_EQ(decoder.decode("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(decoder.decode("\xE2\x82"), "");
    EXPECT_EQ(decoder.finish(), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ServiceMessageTests, RefusesOverlongFrames)
{
    ServiceMessageReader reader;
    const char header[4] = {'\x7F', '\0', '\0', '\0'};
    EXPECT_FALSE(reader.append(header, 4));
}

} // namespace
} // namespace zk
