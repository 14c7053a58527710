// CalDAV principals, resource pairing and free/busy time off.
//
// Radicale logs in as a principal but neither searches principals (its
// principal-property-search answers empty) nor schedules (no outbox,
// RFC 6638), so the pairing and free/busy paths run against
// scheduling_responder.py, a loopback peer answering in the RFCs' form;
// against Radicale the tests check the login and that a free/busy refresh
// fails with a clear error.

#include "SyncTestSupport.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Sync/CalDAV/VCDCalObject.h"
#include "Sync/CalDAV/VCDDavPrincipal.h"
#include "Sync/CalDAV/VCDSynchingCalendar.h"
#include "Sync/CalDAV/ZKFreeBusyCalDavSubscription.h"
#include "examples/ExamplePlan.h"

#include <sstream>

namespace zk::testing {
namespace {

SystemDate zulu(const char* text)
{
    return *VCDCalObject::zuluStringAsDate(text);
}

TEST(PrincipalAnswersTest, SearchKeepsOnlyPrincipalsHoldingTheAddress)
{
    // A server matches substrings: "joann@" holds "ann@example.com" too.
    const char* answer = R"(<?xml version="1.0"?>
<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <D:response><D:href>/principals/joann/</D:href><D:propstat><D:prop><C:calendar-user-address-set>
  <D:href>mailto:joann@example.com</D:href><D:href>urn:uuid:joann</D:href></C:calendar-user-address-set></D:prop>
  <D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
 <D:response><D:href>/principals/ann/</D:href><D:propstat><D:prop><C:calendar-user-address-set>
  <D:href>MAILTO:Ann@Example.com</D:href><D:href>urn:uuid:ann</D:href></C:calendar-user-address-set></D:prop>
  <D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
 <D:response><D:href>/principals/bo/</D:href><D:propstat><D:prop><C:calendar-user-address-set>
  <D:href>mailto:bo@example.com</D:href></C:calendar-user-address-set></D:prop>
  <D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
</D:multistatus>)";
    auto ann = VCDDavPrincipal::principalInfoFromSearchAnswer(dataOf(answer), "mailto:ann@example.com");
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(ann[0].urn, "urn:uuid:ann");
    EXPECT_EQ(ann[0].email, "Ann@Example.com");
    auto bo = VCDDavPrincipal::principalInfoFromSearchAnswer(dataOf(answer), "mailto:bo@example.com");
    ASSERT_EQ(bo.size(), 1u);
    EXPECT_FALSE(bo[0].urn);
    EXPECT_EQ(bo[0].email, "bo@example.com");
    EXPECT_TRUE(VCDDavPrincipal::principalInfoFromSearchAnswer(dataOf("not xml"), "mailto:a@b").empty());
}

TEST(PrincipalAnswersTest, FreebusyAnswersOfTheRFCsForm)
{
    // After RFC 6638's example of a free/busy answer: busy kinds count,
    // FREE does not; periods as start/end or start/duration, several per
    // line; a recipient whose request failed is skipped.
    const char* answer = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                         "<C:schedule-response xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">\n"
                         "<C:response><C:recipient><D:href>mailto:wilfredo@example.com</D:href></C:recipient>\n"
                         "<C:request-status>2.0;Success</C:request-status>\n"
                         "<C:calendar-data>BEGIN:VCALENDAR\n"
                         "VERSION:2.0\n"
                         "PRODID:-//Example Corp.//CalDAV Server//EN\n"
                         "METHOD:REPLY\n"
                         "BEGIN:VFREEBUSY\n"
                         "UID:4FD3AD926350\n"
                         "DTSTART:20090602T000000Z\n"
                         "DTEND:20090604T000000Z\n"
                         "FREEBUSY;FBTYPE=BUSY-UNAVAILABLE:20090602T110000Z/20090602T120000Z\n"
                         "FREEBUSY;FBTYPE=BUSY:20090603T090000Z/PT1H30M,20090603T150000Z/20090603T16\n"
                         " 0000Z\n"
                         "FREEBUSY;FBTYPE=FREE:20090603T170000Z/20090603T180000Z\n"
                         "FREEBUSY:20090603T190000Z/20090603T180000Z\n"
                         "END:VFREEBUSY\n"
                         "END:VCALENDAR\n"
                         "</C:calendar-data></C:response>\n"
                         "<C:response><C:recipient><D:href>mailto:bernard@example.net</D:href></C:recipient>\n"
                         "<C:request-status>3.7;Invalid calendar user</C:request-status></C:response>\n"
                         "</C:schedule-response>";
    auto periods = VCDDavPrincipal::freebusyFromAnswer(dataOf(answer));
    ASSERT_TRUE(periods);
    ASSERT_EQ(periods->size(), 3u);
    EXPECT_EQ((*periods)[0].start, zulu("20090602T110000Z"));
    EXPECT_EQ((*periods)[0].end, zulu("20090602T120000Z"));
    EXPECT_EQ((*periods)[1].end, zulu("20090603T103000Z"));
    EXPECT_EQ((*periods)[2].start, zulu("20090603T150000Z"));
    EXPECT_EQ((*periods)[2].end, zulu("20090603T160000Z"));
    EXPECT_FALSE(VCDDavPrincipal::freebusyFromAnswer(dataOf("<error/>")));

    // Addresses never break the request's lines.
    std::string body = VCDDavPrincipal::freebusyRequestBody("mailto:a@example.com",
                                                            "mailto:b@example.com\r\nATTENDEE:mailto:c@x", zulu(
                                                                "20270104T000000Z"),
                                                            zulu("20270110T000000Z"), "uid");
    EXPECT_NE(body.find("METHOD:REQUEST\r\n"), std::string::npos);
    EXPECT_NE(body.find("DTSTART:20270104T000000Z\r\nDTEND:20270110T000000Z\r\n"), std::string::npos);
    EXPECT_EQ(body.find("\r\nATTENDEE:mailto:c@x"), std::string::npos);
}

// A plan with addresses on its people; the action belongs to the plan.
class PairingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        anna = plan.resourceNamed("Anna Berg");
        ben = plan.resourceNamed("Ben Okafor");
        carla = plan.resourceNamed("Carla Diaz");
        ASSERT_TRUE(anna && ben && carla);
        plan.edit([&] {
            anna->setEmailAddress("ann@example.com");
            ben->setEmailAddress("bo@example.com");
        });
        action->setProject(&plan.project());
        plan.project().addAction(action);
    }
    void TearDown() override
    {
        plan.project().removeAction(action);
        RunLoop::main().runUntilIdle();
    }

    Ref<ZKCalDavPairingResourceInfo> row(const Ref<ZKResource>& resource)
    {
        for (const auto& each : action->resourceInfo())
            if (each->resource() == resource)
                return each;
        return nullptr;
    }
    std::string id(const Ref<ZKResource>& resource) { return ZKCalDavPrincipalAction::resourceIdentifier(*resource); }

    ExamplePlan plan;
    Ref<ZKResource> anna, ben, carla;
    Ref<ZKFreeBusyCalDavSubscription> action = make<ZKFreeBusyCalDavSubscription>();
};

TEST_F(PairingTest, RowsShowStoredPairingsAndAddresses)
{
    // Stored settings: Anna paired, Ben paired but switched off.
    action->setPropertyList(ValueDictionary{
        {"urns", Value(ValueDictionary{{id(anna), Value("urn:uuid:ann")}, {id(ben), Value("mailto:bo@example.com")}})},
        {"disabled", Value(ValueArray{Value(id(ben))})}});
    // Saving before the list was built keeps the switched-off set.
    EXPECT_EQ(action->propertyList().at("disabled").arrayValue().size(), 1u);

    // Leaf resources only, never material ones.
    for (const auto& each : action->resourceInfo())
        EXPECT_FALSE(each->resource()->isMaterial());
    ASSERT_TRUE(row(anna) && row(ben) && row(carla));
    EXPECT_EQ(row(anna)->status(), "OK");
    EXPECT_TRUE(row(anna)->checked());
    EXPECT_EQ(row(anna)->eventMappingDescription(), "Looks for events for ann@example.com");
    EXPECT_EQ(row(ben)->status(), "");
    EXPECT_FALSE(row(ben)->checked());
    EXPECT_EQ(row(carla)->status(), "No Email Address");
    EXPECT_EQ(row(carla)->eventMappingDescription(), "This resource does not have an email address");
    // The account is not verified: no login was started.
    EXPECT_FALSE(action->cachedPrincipal());

    // Answers: a single entry without a URN pairs by its address; none or
    // several give no match.
    auto principal = make<VCDDavPrincipal>(nullptr, "u", std::nullopt, "http://127.0.0.1:1/");
    plan.edit([&] { carla->setEmailAddress("carla@example.com"); });
    action->calDavPrincipalFoundPrincipalInfo(*principal, {VCDPrincipalInfo{std::nullopt, "carla@example.com"}},
                                              row(carla));
    EXPECT_EQ(action->resourceIdToURNPairing()->at(id(carla)), "carla@example.com");
    EXPECT_EQ(row(carla)->status(), "OK");
    // A changed address sends the row back to unasked; several answers
    // give no match.
    plan.edit([&] { carla->setEmailAddress("c.diaz@example.com"); });
    EXPECT_FALSE(row(carla)->didQuery());
    EXPECT_FALSE(row(carla)->foundMatch());
    action->calDavPrincipalFoundPrincipalInfo(
        *principal, {VCDPrincipalInfo{"urn:a", std::nullopt}, VCDPrincipalInfo{"urn:b", std::nullopt}}, row(carla));
    EXPECT_EQ(row(carla)->eventMappingDescription(), "No match found for c.diaz@example.com");
    EXPECT_EQ(row(carla)->status(), "");

    // Switching every paired row on writes no "disabled" key.
    row(ben)->setChecked(true);
    auto saved = action->propertyList();
    EXPECT_FALSE(saved.contains("disabled"));
    EXPECT_EQ(saved.at("urns").dictionaryValue().size(), 3u);
    row(anna)->setChecked(false);
    EXPECT_EQ(action->propertyList().at("disabled").arrayValue(), ValueArray{Value(id(anna))});
}

// Busy periods become "Busy" events on the days the person works, window
// by window, against the scheduling peer; a second refresh replaces them.
TEST_F(PairingTest, FreeBusyRefreshAgainstASchedulingPeer)
{
    SchedulingResponder peer;
    ASSERT_TRUE(peer.started()) << "python3 could not start the scheduling peer";
    auto account = make<ZKServerAccount>();
    account->setAccountType(ZKServerAccountType::accountTypeNamed("CalDAV"));
    account->suppressValidation();
    account->setServerAddress(peer.url("/"));
    account->setUsername("alice");
    account->setPassword(std::string("secret"));
    account->setVerified(true);
    action->setServerAccount(account);
    // The list logs in and pairs each person with an address, one by one.
    action->resourceInfo();
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return row(anna)->didQuery() && row(ben)->didQuery(); }, 30));
    ASSERT_TRUE(action->principal());
    ASSERT_EQ(action->principal()->calendars().size(), 1u);
    EXPECT_EQ(action->principal()->calendars()[0]->calendarName(), "Work");
    EXPECT_TRUE(action->principal()->calendars()[0]->canContainEvents());
    EXPECT_FALSE(action->principal()->calendars()[0]->canContainTodos());
    EXPECT_EQ(action->resourceIdToURNPairing()->at(id(anna)), "urn:uuid:ann");
    EXPECT_EQ(action->resourceIdToURNPairing()->at(id(ben)), "bo@example.com");
    EXPECT_FALSE(action->resourceIdToURNPairing()->contains(id(carla)));

    // Monday 15:00 to Wednesday 10:00, a Saturday morning, and a span
    // inside Thursday.
    peer.setBusyPeriods("urn:uuid:ann 20270111T150000Z/20270113T100000Z\n"
                        "urn:uuid:ann 20270116T100000Z/20270116T120000Z\n"
                        "urn:uuid:ann 20270114T090000Z/20270114T110000Z\n"
                        "mailto:bo@example.com 20270105T090000Z/20270105T100000Z\n");
    action->setNow([] { return zulu("20261220T000000Z"); });
    auto refresh = [&] {
        bool done = false;
        int reports = 0;
        plan.project().performSingleAction(action, ZKSubscribeDirection, [&](ZKProject&, const std::optional<Error>&) {
            done = true;
            ++reports;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60));
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(reports, 1);
        return action->lastError();
    };
    auto failed = refresh();
    ASSERT_FALSE(failed) << failed->description();

    auto busy = action->busyCalendarForResource(*anna, false);
    ASSERT_TRUE(busy);
    EXPECT_FALSE(busy->isEditable());
    EXPECT_FALSE(busy->isOvertime());
    std::vector<std::string> events;
    for (const auto& event : busy->events()) {
        EXPECT_EQ(event->title(), "Busy");
        events.push_back(std::to_string(event->start()->dayNumber() - ExamplePlan::startDayNumber()) + " "
                         + std::to_string(int(event->start()->timeOfDay() / 3600)) + "-"
                         + std::to_string(int(event->end()->timeOfDay() / 3600)));
    }
    std::sort(events.begin(), events.end());
    // Day 7 is Monday 2027-01-11.
    EXPECT_EQ(events, (std::vector<std::string>{"10 9-11", "7 15-24", "8 0-24", "9 0-10"}));
    ASSERT_TRUE(action->busyCalendarForResource(*ben, false));
    EXPECT_EQ(action->busyCalendarForResource(*ben, false)->events().size(), 1u);

    // Windows: from the plan's start to 14 days after its end, 30 days at
    // most, one after another, for each paired person.
    Ref<ZKDateTime> start = plan.scenario().startDate();
    Ref<ZKDateTime> last = plan.scenario().endDate()->dateByAddingDays(14);
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> windows;
    std::istringstream log(peer.requestLog());
    for (std::string recipient, from, to; log >> recipient >> from >> to;)
        windows[recipient].push_back({from, to});
    ASSERT_EQ(windows.size(), 2u);
    for (const auto& [recipient, list] : windows) {
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front().first, VCDCalObject::datetimeAsZuluString(start->nsDate())) << recipient;
        EXPECT_EQ(list.back().second, VCDCalObject::datetimeAsZuluString(last->nsDate())) << recipient;
        for (size_t i = 0; i < list.size(); ++i) {
            auto from = zulu(list[i].first.c_str()), to = zulu(list[i].second.c_str());
            EXPECT_LE(to.timeIntervalSinceDate(from), 30 * 86400.0 + 3600) << recipient << " window " << i;
            if (i > 0) {
                EXPECT_EQ(list[i].first, list[i - 1].second);
            }
        }
    }

    // A second refresh replaces the events instead of adding to them.
    peer.setBusyPeriods("urn:uuid:ann 20270112T130000Z/20270112T140000Z\n");
    ASSERT_FALSE(refresh());
    ASSERT_EQ(busy->events().size(), 1u);
    EXPECT_TRUE(action->busyCalendarForResource(*ben, false)->events().empty());

    // Removing the action removes the busy calendars.
    action->removeFromProject();
    EXPECT_FALSE(action->busyCalendarForResource(*anna, false));
}

// Radicale: the login finds the principal and its calendars; the search
// finds nobody; a free/busy refresh ends once with the reason.
TEST_F(PairingTest, RadicaleLogsInButCannotAnswerFreeBusy)
{
    ZK_REQUIRE_RADICALE(radicale);
    auto account = make<ZKServerAccount>();
    account->setAccountType(ZKServerAccountType::accountTypeNamed("CalDAV"));
    account->suppressValidation();
    account->setServerAddress(radicale->url("/"));
    account->setUsername(radicale->user);
    account->setPassword(radicale->password);
    account->setVerified(true);
    action->setServerAccount(account);
    action->resourceInfo();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return row(anna)->didQuery() && row(ben)->didQuery(); }, 30));
    ASSERT_TRUE(action->principal());
    EXPECT_TRUE(action->principal()->principalURL()->ends_with("/" + radicale->user + "/"));
    EXPECT_EQ(row(anna)->eventMappingDescription(), "No match found for ann@example.com");

    // A calendar made in the principal's home is there at the next login;
    // a path that is not one segment of the home makes nothing.
    Ref<VCDDavPrincipal> principal = action->principal();
    const std::string path = "plan-" + std::to_string(freePort());
    ASSERT_TRUE(principal->createCalendarAtPath(path, "Office move", "Tasks of the plan"));
    EXPECT_FALSE(principal->createCalendarAtPath("../elsewhere", "X", ""));
    EXPECT_FALSE(principal->createCalendarAtPath("a/b", "X", ""));
    const size_t before = principal->calendars().size();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return principal->calendars().size() > before; }, 10));
    action->principalLogin();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return action->principal() != nullptr; }, 10));
    bool found = false;
    for (const auto& calendar : action->principal()->calendars())
        found = found || (calendar->calendarName() == "Office move" && calendar->URL().ends_with("/" + path + "/"));
    EXPECT_TRUE(found);

    action->setResourceIdToURNPairing(std::map<std::string, std::string>{{id(anna), "mailto:ann@example.com"}});
    bool done = false;
    int reports = 0;
    plan.project().performSingleAction(action, ZKSubscribeDirection, [&](ZKProject&, const std::optional<Error>&) {
        done = true;
        ++reports;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 30));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(reports, 1);
    ASSERT_TRUE(action->lastError());
    EXPECT_EQ(action->lastError()->domain, VCDDavConnectionErrorDomain);

    // With the account unverified a refresh ends at once, not never.
    account->setVerified(false);
    action->clearPrincipal();
    done = false;
    plan.project().performSingleAction(action, ZKSubscribeDirection,
                                       [&](ZKProject&, const std::optional<Error>&) { done = true; });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
}

} // namespace
} // namespace zk::testing
