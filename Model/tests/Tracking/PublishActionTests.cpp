#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zk;
using zk::test::PlanTest;

namespace {

// An action of the tests' own: records its runs and completes when told.
class RecordingAction : public ZKPublishSubscribeAction {
public:
    static std::string typeTitle() { return "Recording"; }
    static std::string typeCategory() { return "Test"; }
    std::string className() const override { return "RecordingAction"; }
    int32_t actionDirection() const override { return direction; }
    bool isFullyConfigured() const override { return true; }
    void performPublish() override { run("publish"); }
    void performUpdate() override { run("update"); }

    void run(const std::string& kind)
    {
        if (log)
            log->push_back(name + ":" + kind);
        if (throws)
            throw std::runtime_error("boom");
        if (completesAtOnce)
            complete(failure);
    }
    void complete(std::optional<Error> error = std::nullopt)
    {
        auto [keepAlive, delegate] = this->delegate();
        ASSERT_TRUE(delegate);
        delegate->actionCompletedWithError(*this, error);
    }

    std::string name;
    int32_t direction = ZKPublishDirection;
    std::vector<std::string>* log = nullptr;
    bool completesAtOnce = true;
    bool throws = false;
    std::optional<Error> failure;
};

class PublishQueueTest : public PlanTest {
protected:
    Ref<RecordingAction> action(const std::string& name, int32_t direction, bool completesAtOnce = true)
    {
        Ref<RecordingAction> a = make<RecordingAction>();
        a->name = name;
        a->direction = direction;
        a->log = &log;
        a->completesAtOnce = completesAtOnce;
        a->setLastError(Error("old", 1, "old error"));
        return a;
    }

    std::vector<std::string> log;
};

} // namespace

TEST(ZKPublishSubscribeAction, PropertyListRoundTripAndActiveIsExactlyYES)
{
    Ref<ZKPublishSubscribeAction> action = make<ZKPublishSubscribeAction>();
    action->setLastUpdatedDate(SystemDate(1000));
    const ValueDictionary plist = action->propertyList();
    ASSERT_TRUE(plist.at("uuid").isString());
    EXPECT_FALSE(plist.at("uuid").stringValue().empty());
    EXPECT_EQ(action->propertyList().at("uuid"), plist.at("uuid")) << "the identifier is made once";
    EXPECT_EQ(plist.at("active"), Value("YES"));
    EXPECT_EQ(plist.at("class"), Value("ZKPublishSubscribeAction"));

    Ref<ZKPublishSubscribeAction> read = make<ZKPublishSubscribeAction>();
    read->setPropertyList(plist);
    EXPECT_EQ(read->propertyList(), plist);

    struct Case {
        std::optional<ValueDictionary> plist;
        bool active;
    } cases[] = {
        {ValueDictionary{{"active", Value("yes")}}, false},
        {ValueDictionary{{"uuid", Value("u")}}, false},
        {ValueDictionary{{"active", Value(true)}}, false},
        {std::nullopt, true},
    };
    for (const Case& c : cases) {
        Ref<ZKPublishSubscribeAction> a = make<ZKPublishSubscribeAction>();
        a->setActive(!c.active);
        a->setPropertyList(c.plist);
        EXPECT_EQ(a->active(), c.active);
    }
}

TEST(ZKPublishSubscribeAction, ErrorsAndStatusText)
{
    Error bare = ZKPublishSubscribeAction::noEtagErrorInAction(nullptr);
    EXPECT_EQ(bare.domain, ZKPublishSubscribeActionErrorDomain);
    EXPECT_EQ(bare.code, 1001);
    EXPECT_EQ(bare.userInfo.size(), 1u);
    EXPECT_EQ(bare.userInfo.at(ZKFailureReasonErrorKey), "Server does not support required feature: ETags.");

    Ref<RecordingAction> action = make<RecordingAction>();
    Error withAction = ZKPublishSubscribeAction::serverVersionHasChangedErrorInAction(action.get());
    EXPECT_EQ(withAction.code, 4);
    EXPECT_EQ(withAction.userInfo.at(ZKPublishSubscribeActionError_ActionKey), action->uuid());
    EXPECT_NE(withAction.localizedDescription.find("Mac\u2019s copy"), std::string::npos);

    action->direction = ZKPublishAndSubscribeDirection;
    EXPECT_EQ(action->errorText(), "Publish and Refresh");
    const Ref<Color> grey = action->errorTextColor();
    action->setLastError(withAction);
    EXPECT_EQ(action->errorText(), "This action encountered an error. Open the action to review the error.");
    EXPECT_TRUE(grey->isEqual(*Color::withWhite(0.4)));
    EXPECT_TRUE(action->errorTextColor()->isEqual(*Color::withRed(1, 0, 0)));
}

TEST(ZKPublishSubscribeActionType, RegistryListsSortedAndRebuildsByClassName)
{
    ZKPublishSubscribeActionType::resetRegistryForTesting();
    ZKPublishSubscribeActionType::registerPublishActionTypeName("B", "Sync", false, true, "SyncB", {});
    ZKPublishSubscribeActionType::registerPublishActionTypeName("A", "Subscribe", false, true, "SubA", {});
    auto titles = [] {
        std::string t;
        for (const auto& type : ZKPublishSubscribeActionType::publishActionTypes())
            t += type->title();
        return t;
    };
    EXPECT_EQ(titles(), "AB");
    ZKPublishSubscribeActionType::registerPublishActionType<RecordingAction>();
    EXPECT_EQ(titles(), "ABRecording");
    ZKPublishSubscribeActionType::registerPublishActionTypeName("0", "Alpha", true, true, "AlphaZero", {});
    EXPECT_EQ(titles(), "0ABRecording");

    Ref<RecordingAction> original = make<RecordingAction>();
    Ref<ZKPublishSubscribeAction> rebuilt = ZKPublishSubscribeAction::actionWithProject(nullptr, original->propertyList());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->className(), "RecordingAction");
    EXPECT_EQ(rebuilt->uuid(), original->uuid());

    // A registered type whose class cannot be made, and a list without a
    // class, give no action.
    EXPECT_FALSE(ZKPublishSubscribeAction::actionWithProject(nullptr, {{"class", Value("SyncB")}}));
    EXPECT_FALSE(ZKPublishSubscribeAction::actionWithProject(nullptr, {{"uuid", Value("u")}}));
    ZKPublishSubscribeActionType::resetRegistryForTesting();
}

TEST(ZKPublishSubscribeActionType, UnknownClassBecomesAPlaceholderThatKeepsItsList)
{
    ZKPublishSubscribeActionType::resetRegistryForTesting();
    const ValueDictionary stored{{"class", Value("ZKScriptThatIsNotHere")},
                                 {"uuid", Value("A-1")},
                                 {"active", Value("YES")},
                                 {"script", Value("do something")}};
    Ref<ZKPublishSubscribeAction> action = ZKPublishSubscribeAction::actionWithProject(nullptr, stored);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->className(), "ZKPlaceholderPublishSubscribeAction");
    EXPECT_FALSE(action->active());
    EXPECT_FALSE(action->isFullyConfigured());
    EXPECT_EQ(action->propertyList(), stored);
    action->loadCachedData(Data{1, 2, 3});
    EXPECT_EQ(action->cachedData(), (Data{1, 2, 3}));
}

TEST_F(PublishQueueTest, PublishRunsActivePublishersInOrderAndClearsTheOthersErrors)
{
    Ref<RecordingAction> p = action("p", ZKPublishDirection);
    Ref<RecordingAction> s = action("s", ZKSubscribeDirection);
    Ref<RecordingAction> b = action("b", ZKPublishAndSubscribeDirection);
    Ref<RecordingAction> off = action("off", ZKPublishDirection);
    off->setActive(false);
    project->setPublishingActions({p, s, b, off});
    int handled = 0, posted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(ZKProjectCompletedPublishNotificationName, project.get(),
                                                                 [&](const Notification&) { ++posted; });
    project->publishWithCompletionHandler([&](ZKProject&, const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        ++handled;
    });
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(log, (std::vector<std::string>{"p:publish", "b:publish"}));
    EXPECT_FALSE(s->lastError());
    EXPECT_FALSE(off->lastError());
    EXPECT_FALSE(p->lastError());
    EXPECT_FALSE(p->hasDelegate(project.get()));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(project->currentlyActiveAction());
}

TEST_F(PublishQueueTest, FailuresAreKeptAndDoNotStopThePass)
{
    Ref<RecordingAction> denied = action("denied", ZKPublishDirection);
    denied->failure = Error("org.w3.http", 401, "Unauthorized");
    Ref<RecordingAction> throwing = action("throwing", ZKPublishDirection);
    throwing->throws = true;
    Ref<RecordingAction> fine = action("fine", ZKPublishDirection);
    project->setPublishingActions({denied, throwing, fine});
    int handled = 0;
    project->publishWithCompletionHandler([&](ZKProject&, const std::optional<Error>&) { ++handled; });

    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(handled, 1);
    ASSERT_TRUE(denied->lastError());
    EXPECT_EQ(denied->lastError()->domain, ZKPublishSubscribeActionErrorDomain);
    EXPECT_EQ(denied->lastError()->code, 2);
    EXPECT_EQ(denied->lastError()->userInfo.at(ZKUnderlyingErrorDomainKey), "org.w3.http");
    EXPECT_EQ(denied->lastError()->userInfo.at(ZKUnderlyingErrorCodeKey), "401");
    ASSERT_TRUE(throwing->lastError());
    EXPECT_EQ(throwing->lastError()->code, 0);
    EXPECT_EQ(throwing->lastError()->localizedDescription, "boom");
    EXPECT_FALSE(fine->lastError());
}

TEST_F(PublishQueueTest, CancellingDropsTheQueuedActionsAndLateCompletionsAreIgnored)
{
    Ref<RecordingAction> first = action("first", ZKSubscribeDirection);
    Ref<RecordingAction> second = action("second", ZKSubscribeDirection, false);
    Ref<RecordingAction> third = action("third", ZKSubscribeDirection);
    project->setPublishingActions({first, second, third});
    int handled = 0;
    project->updateSubscriptionsWithCompletionHandler([&](ZKProject&, const std::optional<Error>&) { ++handled; });
    EXPECT_EQ(project->currentlyActiveAction(), second);
    EXPECT_EQ(project->pubSubDirectionString(), "refreshing");

    // A completion from an action that is not running changes nothing.
    project->actionCompletedWithError(*third, Error("x", 9, "late"));
    EXPECT_EQ(project->currentlyActiveAction(), second);

    project->cancelPendingActions();
    second->complete();
    EXPECT_EQ(log, (std::vector<std::string>{"first:update", "second:update"}));
    EXPECT_EQ(handled, 1);
    ASSERT_TRUE(third->lastError()) << "the cancelled action keeps the error of its previous run";
    EXPECT_EQ(third->lastError()->domain, "old");
}

TEST_F(PublishQueueTest, RefreshTimerFollowsTheMinutesAndUpdatePassesOnly)
{
    project->setSubscribeRefreshMinutes(15);
    EXPECT_EQ(project->refreshTimerInterval(), 900);
    project->setSubscribeRefreshMinutes(0);
    EXPECT_EQ(project->refreshTimerInterval(), 0);

    Ref<RecordingAction> refresher = action("r", ZKSubscribeDirection);
    project->setPublishingActions({refresher});
    project->setSubscribeRefreshMinutes(15);
    RunLoop::main().advanceClock(900);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"r:update"}));
    EXPECT_EQ(project->refreshTimerInterval(), 900) << "re-armed after the refresh pass";

    project->disablePublishAndUpdate();
    project->performAutoUpdateSubscriptions();
    EXPECT_EQ(log.size(), 1u);
    project->reenablePublishAndUpdate();
    project->performAutoUpdateSubscriptions();
    EXPECT_EQ(log.size(), 2u);
    project->setSubscribeRefreshMinutes(0);
}

TEST_F(PublishQueueTest, APlaceholderRunAloneCompletesWithAnError)
{
    ZKPublishSubscribeActionType::resetRegistryForTesting();
    Ref<ZKPublishSubscribeAction> placeholder =
        ZKPublishSubscribeAction::actionWithProject(project.get(), {{"class", Value("Gone")}});
    int handled = 0;
    project->performSingleAction(placeholder, ZKPublishDirection,
                                 [&](ZKProject&, const std::optional<Error>&) { ++handled; });
    EXPECT_EQ(handled, 1);
    ASSERT_TRUE(placeholder->lastError());
    EXPECT_EQ(placeholder->lastError()->code, 3);
}

TEST_F(PublishQueueTest, SettingTheActionsIsUndoable)
{
    Ref<RecordingAction> a = action("a", ZKPublishDirection);
    edit([&] { project->setActions({a}, true, 0); });
    EXPECT_EQ(project->publishingActions().size(), 1u);
    EXPECT_TRUE(project->publishOnSave());
    EXPECT_EQ(a->project(), project.get());
    document.undo->undo();
    EXPECT_TRUE(project->publishingActions().empty());
    EXPECT_FALSE(project->publishOnSave());
    EXPECT_FALSE(a->project()) << "a removed action leaves its project";
}
