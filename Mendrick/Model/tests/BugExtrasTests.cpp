// Bug-number lists and links, and the workflow a bug browser drives: smart
// status and assignment, pending actions, urgency and list ordering.
#include "MendrickFixture.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKBugExtras.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKPerson.h"

namespace zk::testing {
namespace {

using namespace MDKBugExtras;

TEST(MendrickBugNumbers, ListsAreReadWithTheirErrors)
{
    struct Case { const char* text; std::vector<int64_t> numbers; long code; const char* reason; };
    const Case cases[] = {
        {"123, 456\n789", {123, 456, 789}, 0, ""},
        {"101 999999", {101, 999999}, 0, ""},
        {"123;456", {}, 100, "Invalid character found: ';'. Expected a list of bug numbers separated by commas."},
        {"12\u00e94", {}, 100, "Invalid character found: '\u00e9'. Expected a list of bug numbers separated by commas."},
        {"100", {}, 102, "MDK recognized 0 bug numbers from input."},
        {"1000000", {}, 102, "MDK recognized 0 bug numbers from input."},
        {" , ,\n", {}, 102, "MDK recognized 0 bug numbers from input."},
        {"50, 200", {200}, 101, "'50' is an invalid bug number. Bug numbers must be between 100 and 1000000."},
        {"123, 123", {123, 123}, 0, ""},
        {"99999999999999999999999, 5000", {5000}, 101,
         "'99999999999999999999999' is an invalid bug number. Bug numbers must be between 100 and 1000000."},
    };
    for (const Case& c : cases) {
        Error error;
        auto numbers = bugNumbersFromNumbersString(c.text, &error);
        EXPECT_EQ(numbers.value_or(std::vector<int64_t>{}), c.numbers) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        if (c.code) {
            EXPECT_EQ(error.domain, MDKErrorDomain);
            EXPECT_EQ(error.userInfo["NSLocalizedFailureReason"], c.reason) << c.text;
        }
    }
}

TEST(MendrickBugNumbers, LinksGiveTheirNumbersFromQueryPathHostOrSpecifier)
{
    struct Case { const char* url; bool isBug; const char* part; };
    const Case cases[] = {
        {"bug:///1234", true, "1234"},
        {"BUG://host/path/1234?555,556", true, "555,556"},
        {"mendrick://4321", true, "4321"},
        {"com.varoworks.Mendrick:777", true, "777"},
        {"bug:1234,5678", true, "1234,5678"},
        {"https://example.com/1234", false, "1234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBugURL(c.url), c.isBug) << c.url;
        EXPECT_EQ(bugNumbersStringFromURL(c.url), c.part) << c.url;
    }
    Error error;
    EXPECT_EQ(bugNumbersFromURL("bug:///1234", &error), (std::vector<int64_t>{1234}));
}

class MendrickWorkflow : public MendrickTest {
protected:
    void SetUp() override
    {
        MendrickTest::SetUp();
        me_ = Ref<MDKPerson>(server_->loggedInPerson());
        alice_ = server_->personNamed("Alice Archer");
        bug_ = server_->bugNumber(1001);
        ASSERT_TRUE(me_ && alice_ && bug_);
        ASSERT_TRUE(bug_->isEditable());
    }
    // Puts the bug in the status and assignee as if loaded so.
    void loaded(const char* status, const Ref<MDKPerson>& assignee)
    {
        bug_->setStatus(server_->statusNamed(status));
        bug_->setAssignedPerson(assignee);
        bug_->setIsClosed(false);
        Error error;
        ASSERT_TRUE(bug_->save(&error)) << error.localizedDescription;
    }
    Ref<MDKPerson> me_, alice_;
    Ref<MDKBug> bug_;
};

TEST_F(MendrickWorkflow, AssigningMovesTheStatusAndTheStatusMovesTheAssignee)
{
    loaded("New", MDKPerson::unassignedPerson());
    EXPECT_EQ(bugFlowState(*bug_), BugFlowPending);
    setSmartAssignedPerson(*bug_, me_);
    EXPECT_EQ(bug_->status()->name(), "Acknowledged");
    EXPECT_TRUE(acknowledgingBug(*bug_));
    setSmartAssignedPerson(*bug_, alice_);
    EXPECT_EQ(bug_->status()->name(), "New") << "a bug of mine handed on goes back to triage";
    setSmartAssignedPerson(*bug_, me_);
    bug_->setStatus(server_->statusNamed("Open"));
    setSmartAssignedPerson(*bug_, alice_);
    EXPECT_EQ(bug_->status()->name(), "New");
    bug_->setStatus(server_->statusNamed("Acknowledged"));
    setSmartAssignedPerson(*bug_, me_);
    EXPECT_EQ(bug_->status()->name(), "Acknowledged") << "a bug that was not mine keeps its status";

    bug_->setRemainingEstimate(5.0);
    setVerifyingBug(*bug_, true);
    EXPECT_TRUE(verifyingBug(*bug_));
    EXPECT_EQ(bug_->assignedPerson().get(), MDKPerson::unassignedPerson().get());
    EXPECT_EQ(bug_->remainingEstimate().value_or(-1), 0.0);
    setVerifyingBug(*bug_, false);
    EXPECT_EQ(bug_->status()->name(), "New") << "clearing an action returns to the loaded status";
    EXPECT_FALSE(carryingOutAction(*bug_));

    setOpeningBug(*bug_, true);
    EXPECT_TRUE(openingBug(*bug_));
    EXPECT_TRUE(alreadyAssignedToMe(*bug_));
}

TEST_F(MendrickWorkflow, ClosingReopeningAndTheClosedLabel)
{
    loaded("Fixed", MDKPerson::unassignedPerson());
    setClosing(*bug_, true);
    EXPECT_TRUE(closing(*bug_));
    EXPECT_FALSE(isFullyClosed(*bug_)) << "not closed when loaded";
    Error error;
    ASSERT_TRUE(bug_->save(&error)) << error.localizedDescription;
    EXPECT_TRUE(isFullyClosed(*bug_));
    EXPECT_EQ(fullyClosedLabel(*bug_), "CLOSED: Fixed");
    EXPECT_EQ(bugFlowState(*bug_), BugFlowClosed);

    setReopening(*bug_, true);
    EXPECT_TRUE(reopening(*bug_));
    EXPECT_FALSE(bug_->isClosed());
    EXPECT_EQ(bug_->status()->name(), "Reopened");
    EXPECT_FALSE(bug_->currentEstimate().has_value());
    setReopening(*bug_, false);
    EXPECT_TRUE(bug_->isClosed());
    EXPECT_EQ(bug_->status()->name(), "Fixed");
}

TEST_F(MendrickWorkflow, UrgencyAndListOrder)
{
    loaded("Open", me_);
    const auto priorities = server_->allPriorities();
    ASSERT_GE(priorities.size(), 2u);
    auto first = priorities.front()->ordinal() == 1 ? priorities.front() : priorities.back();
    auto other = first == priorities.front() ? priorities.back() : priorities.front();
    bug_->setPriority(first);
    EXPECT_TRUE(isUrgent(*bug_));
    bug_->setStatus(server_->statusNamed("Fixed"));
    EXPECT_FALSE(isUrgent(*bug_));
    bug_->setStatus(server_->statusNamed("Open"));
    bug_->setPriority(other);
    const SystemDate now = SystemDate::now();
    bug_->setEffectiveDueDate(now.dateByAddingTimeInterval(-3 * 86400));
    EXPECT_TRUE(isUrgent(*bug_, server_->defaults(), now));
    bug_->setEffectiveDueDate(now.dateByAddingTimeInterval(3 * 86400));
    EXPECT_FALSE(isUrgent(*bug_, server_->defaults(), now));

    auto otherBug = server_->bugNumber(1002);
    otherBug->setAssignedPerson(alice_);
    EXPECT_EQ(browserOwnerCompare(*bug_, *otherBug), -1) << "mine first";
    EXPECT_EQ(browserOwnerCompare(*otherBug, *bug_), 1);
    otherBug->setAssignedPerson(MDKPerson::unassignedPerson());
    bug_->setAssignedPerson(alice_);
    EXPECT_EQ(browserOwnerCompare(*bug_, *otherBug), -1) << "nobody's bugs last";
    otherBug->setAssignedPerson(server_->personNamed("Bob Baker"));
    EXPECT_EQ(browserOwnerCompare(*bug_, *otherBug), -1) << "then by name";

    bug_->setAssignedPerson(me_);
    otherBug->setAssignedPerson(me_);
    otherBug->setStatus(server_->statusNamed("New"));
    EXPECT_EQ(browserStatusCompare(*bug_, *otherBug), -1) << "my open bugs first";
    EXPECT_EQ(browserStatusCompare(*otherBug, *bug_), 1);
    EXPECT_EQ(unviewedSortingOrdinal(*bug_), 0) << "edited here";
}

} // namespace
} // namespace zk::testing
