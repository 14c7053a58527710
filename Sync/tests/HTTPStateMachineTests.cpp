#include "SyncTestSupport.h"

#include "Sync/WebDAV/ZKHTTPStateMachine.h"

namespace zk::testing {
namespace {

struct Recorder : ZKHTTPStateMachineDelegate {
    int completed = 0;
    std::optional<Error> failure;
    void httpStateMachineCompleted(ZKHTTPStateMachine&) override { ++completed; }
    void httpStateMachineFailedWithError(ZKHTTPStateMachine&, const Error& error) override { failure = error; }
    bool finished() const { return completed > 0 || failure.has_value(); }
};

class HTTPStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZK_REQUIRE_APACHE(server);
        apache = server;
        account = webDAVAccount(*apache, "/dav/");
        machine = make<ZKHTTPStateMachine>(apache->httpURL("/dav/"), &recorder);
        machine->setAccount(account);
    }
    void TearDown() override
    {
        if (machine)
            machine->invalidate();
    }
    void run()
    {
        machine->start();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.finished(); }, 20));
    }

    ApacheServer* apache = nullptr;
    Ref<ZKServerAccount> account;
    Recorder recorder;
    Ref<ZKHTTPStateMachine> machine;
};

TEST_F(HTTPStateMachineTest, StatusPicksTheBlock409LookedUpAs404)
{
    // MKCOL below a missing folder answers 409.
    auto mkcol = machine->addStateWithName("make");
    mkcol->setHttpMethod("MKCOL");
    mkcol->setRelativePath("missing-parent/child/");
    std::vector<std::string> ran;
    mkcol->onStatus(404, [&] {
        ran.push_back("404 transition");
        return Ref<ZKHTTPState>();
    });
    mkcol->setFailure([&] {
        ran.push_back("failure");
        return Ref<ZKHTTPState>();
    });
    machine->setCurrentState(mkcol);
    run();
    EXPECT_EQ(ran, std::vector<std::string>{"404 transition"});
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(machine->responseStatus(), 409);

    // Without a 404 transition and without a failure block: fails with 409.
    Recorder second;
    auto bare = make<ZKHTTPStateMachine>(apache->httpURL("/dav/"), &second);
    bare->setAccount(account);
    auto state = bare->addStateWithName("make");
    state->setHttpMethod("MKCOL");
    state->setRelativePath("missing-parent/child/");
    bare->setCurrentState(state);
    bare->start();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return second.finished(); }, 20));
    ASSERT_TRUE(second.failure);
    EXPECT_EQ(second.failure->domain, "org.w3.http");
    EXPECT_EQ(second.failure->code, 409);
    bare->invalidate();
}

TEST_F(HTTPStateMachineTest, ChainRunsTransitionsBeforeSuccessAndSeesOnlyItsOwnAnswer)
{
    std::string file = "machine-" + std::to_string(freePort()) + ".txt";
    auto put = machine->addStateWithName("put");
    auto head = machine->addStateWithName("head");
    auto get = machine->addStateWithName("get");
    put->setHttpMethod("PUT");
    put->setRelativePath(file);
    put->setSetupRequest([](URLRequest& request) {
        std::string body = "chain";
        request.body.assign(body.begin(), body.end());
        return true;
    });
    std::vector<std::string> ran;
    put->onStatus(201, [&] {
        ran.push_back("201");
        return head;
    });
    put->setSuccess([&] {
        ran.push_back("success");
        return Ref<ZKHTTPState>();
    });
    std::optional<std::string> eTagSeenBySetup, eTagOfHead;
    head->setHttpMethod("HEAD");
    head->setRelativePath(file);
    head->setSuccess([&] {
        eTagOfHead = machine->responseETag();
        return get;
    });
    // The setup block still sees the previous answer; the next block sees
    // only its own (the root folder's GET has no ETag here).
    get->setSetupRequest([&](URLRequest&) {
        eTagSeenBySetup = machine->responseETag();
        return true;
    });
    std::optional<std::string> eTagOfGet = "unset";
    get->setFailure([&] {
        eTagOfGet = machine->responseETag();
        return Ref<ZKHTTPState>();
    });
    machine->setCurrentState(put);
    run();
    EXPECT_EQ(ran, std::vector<std::string>{"201"});
    ASSERT_TRUE(eTagOfHead);
    EXPECT_EQ(eTagSeenBySetup, eTagOfHead);
    EXPECT_EQ(eTagOfGet, std::nullopt);  // a collection without an ETag
    EXPECT_EQ(recorder.completed, 1);
}

TEST_F(HTTPStateMachineTest, PauseLeavesTheDelegateUnaskedAndStartRepeatsAgainstTheNewRoot)
{
    auto probe = machine->addStateWithName("probe");
    probe->setHttpMethod("PROPFIND");
    probe->setSetupRequest([](URLRequest& request) {
        request.setValue("0", "Depth");
        return true;
    });
    std::vector<long> statuses;
    probe->onStatus(404, [&] {
        statuses.push_back(404);
        return ZKHTTPState::pause();
    });
    probe->onStatus(207, [&] {
        statuses.push_back(207);
        return Ref<ZKHTTPState>();
    });
    machine->setRootURL(apache->httpURL("/dav/not-there/"));
    machine->setCurrentState(probe);
    machine->start();
    RunLoop::main().runUntil([&] { return !statuses.empty(); }, 20);
    RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(statuses, std::vector<long>{404});
    EXPECT_FALSE(recorder.finished());
    machine->setRootURL(apache->httpURL("/dav/"));
    run();
    EXPECT_EQ(statuses, (std::vector<long>{404, 207}));
    EXPECT_EQ(recorder.completed, 1);
}

TEST_F(HTTPStateMachineTest, SetupReturningNoAndCancelBothEndAsCompleted)
{
    auto stop = machine->addStateWithName("stop");
    stop->setSetupRequest([](URLRequest&) { return false; });
    machine->setCurrentState(stop);
    run();
    EXPECT_EQ(recorder.completed, 1);

    // A cancelled request calls nothing back; its owner reports the end.
    Recorder cancelled;
    auto other = make<ZKHTTPStateMachine>(apache->httpURL("/dav/"), &cancelled);
    other->setAccount(account);
    auto get = other->addStateWithName("get");
    bool blockRan = false;
    get->setFailure([&] {
        blockRan = true;
        return Ref<ZKHTTPState>();
    });
    other->setCurrentState(get);
    other->start();
    other->cancel();
    RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(blockRan);
    EXPECT_FALSE(cancelled.finished());
    EXPECT_TRUE(other->redirectHandling());
    other->invalidate();
}

TEST_F(HTTPStateMachineTest, TransportFailureWithoutBlockFailsWithCodeZeroAndAClearText)
{
    machine->setRootURL("http://127.0.0.1:" + std::to_string(freePort()) + "/");
    auto get = machine->addStateWithName("get");
    machine->setCurrentState(get);
    run();
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->domain, "org.w3.http");
    EXPECT_EQ(recorder.failure->code, 0);
    EXPECT_EQ(recorder.failure->localizedDescription, "Could not connect to the server.");
}

} // namespace
} // namespace zk::testing
