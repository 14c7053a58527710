// The runtime's side of the script Application class: the modifier keys
// held down and the completion of opening a document.
#include "Ravlet/API/DocumentOpening.h"
#include "Ravlet/API/ModifierFlags.h"
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

namespace zk::Ravlet::test {

namespace {

struct FlagsEvent : zk::Object, ModifierFlagsEvent {
    explicit FlagsEvent(uint32_t flags) : flags(flags) {}
    uint32_t modifierFlags() const override { return flags; }
    uint32_t flags;
};

struct OpenedDocument : zk::Object {};

} // namespace

TEST(ModifierFlags, LaunchFlagsUntilTheFirstFlagsChangedEvent)
{
    NotificationCenter center;
    int launchReads = 0;
    ModifierFlagsObserver observer(center, [&] {
        ++launchReads;
        return ModifierKey::shift | ModifierKey::command;
    });
    EXPECT_TRUE(observer.shiftKeyDown());
    EXPECT_TRUE(observer.commandKeyDown());
    EXPECT_FALSE(observer.optionKeyDown());

    // An object that is no event leaves the flags alone, as does a notice
    // without an object.
    OpenedDocument notAnEvent;
    center.post(VAFlagsChangedNotification, &notAnEvent);
    center.post(VAFlagsChangedNotification);
    EXPECT_TRUE(observer.shiftKeyDown());

    FlagsEvent event(ModifierKey::control | ModifierKey::option);
    center.post(VAFlagsChangedNotification, &event);
    EXPECT_FALSE(observer.shiftKeyDown());
    EXPECT_FALSE(observer.commandKeyDown());
    EXPECT_TRUE(observer.controlKeyDown());
    EXPECT_TRUE(observer.optionKeyDown());
    EXPECT_EQ(launchReads, 1);
}

TEST(ModifierFlags, SharedObserverIsOneInstance)
{
    EXPECT_EQ(&ModifierFlagsObserver::shared(), &ModifierFlagsObserver::shared());
}

class DocumentOpeningTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        eval("var calls = []; function opened(document, alreadyOpen) {"
             " calls.push(document instanceof Error ? 'Error: ' + document.message : typeof document,"
             " String(alreadyOpen)); }");
        callback = dynamicRefCast<Function>(runtime->get("opened"));
        ASSERT_TRUE(callback);
    }
    void TearDown() override
    {
        callback = nullptr;
        RuntimeTest::TearDown();
    }
    std::string calls() { return value("calls.join('|')")->toString(); }

    Ref<Function> callback;
};

TEST_F(DocumentOpeningTest, CompletionCallsTheFunctionWithWhatCameBack)
{
    struct Case {
        bool document;
        bool alreadyOpen;
        bool error;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, false, "object|true"},
        {true, false, false, "object|false"},
        {false, true, true, "Error: The file could not be opened.|false"},
    };
    for (const Case& k : cases) {
        eval("calls = []");
        size_t pendingBefore = runtime->pendingAsyncInvocationCount();
        Ref<AsyncInvocation> invocation = runtime->beginAsyncInvocation(callback);
        int cleanUps = 0;
        zk::Error error("test", 4, "The file could not be opened.");
        completeDocumentOpening(*invocation, [&] { ++cleanUps; }, k.document ? make<OpenedDocument>() : nullptr,
                                k.alreadyOpen, k.error ? &error : nullptr);
        EXPECT_EQ(calls(), k.expected);
        EXPECT_EQ(cleanUps, 1);
        EXPECT_TRUE(invocation->completed());
        EXPECT_EQ(runtime->pendingAsyncInvocationCount(), pendingBefore);
    }
}

TEST_F(DocumentOpeningTest, NeitherDocumentNorErrorCallsNothingAndStaysPending)
{
    Ref<AsyncInvocation> invocation = runtime->beginAsyncInvocation(callback);
    size_t pending = runtime->pendingAsyncInvocationCount();
    completeDocumentOpening(*invocation, nullptr, nullptr, true, nullptr);
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(invocation->completed());
    EXPECT_EQ(runtime->pendingAsyncInvocationCount(), pending);
}

TEST_F(DocumentOpeningTest, ClosedRuntimeCallsNothingButStillCleansUp)
{
    Ref<AsyncInvocation> invocation = runtime->beginAsyncInvocation(callback);
    callback = nullptr;
    runtime->invalidate();
    // The closed runtime let go of the pending invocation, whose function
    // held the runtime: nothing keeps the runtime alive now.
    EXPECT_EQ(runtime->pendingAsyncInvocationCount(), 0u);
    int cleanUps = 0;
    zk::Error error("test", 1, "gone");
    completeDocumentOpening(*invocation, [&] { ++cleanUps; }, nullptr, false, &error);
    EXPECT_EQ(cleanUps, 1);
    EXPECT_TRUE(invocation->completed());
    runtime = nullptr;
}

} // namespace zk::Ravlet::test
