#include "SyncTestSupport.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Sync/CalDAV/VCDCalObject.h"
#include "Sync/CalDAV/VCDDavCalendar.h"
#include "Sync/CalDAV/ZKTasksToCalDav.h"
#include "examples/ExamplePlan.h"

#include <libical/ical.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace zk::testing {
namespace {

namespace fs = std::filesystem;

std::string text(const Data& data)
{
    return std::string(data.begin(), data.end());
}

// One item as libical reads it.
struct ReadItem {
    std::string uid, summary, kind;
    int sequence = 0;
    time_t start = 0, end = 0;
    bool wholeDay = false;
};

std::optional<ReadItem> readWithLibical(const std::string& ics)
{
    icalcomponent* calendar = icalparser_parse_string(ics.c_str());
    if (!calendar)
        return std::nullopt;
    icalcomponent* item = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    if (!item)
        item = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
    if (!item) {
        icalcomponent_free(calendar);
        return std::nullopt;
    }
    ReadItem read;
    read.kind = icalcomponent_isa(item) == ICAL_VEVENT_COMPONENT ? "VEVENT" : "VTODO";
    read.uid = icalcomponent_get_uid(item) ? icalcomponent_get_uid(item) : "";
    read.summary = icalcomponent_get_summary(item) ? icalcomponent_get_summary(item) : "";
    read.sequence = icalcomponent_get_sequence(item);
    icaltimetype start = icalcomponent_get_dtstart(item);
    icaltimetype end = icalcomponent_get_dtend(item);
    read.wholeDay = start.is_date;
    icaltimezone* local = icaltimezone_get_utc_timezone();
    read.start = icaltime_as_timet_with_zone(start, start.is_date ? nullptr : local);
    read.end = icaltime_as_timet_with_zone(end, end.is_date ? nullptr : local);
    icalcomponent_free(calendar);
    return read;
}

// Reads back what the converter writes, with the parser the tests trust.
TEST(CalObjectTest, WrittenItemsReadBackThroughLibicalAndOurReader)
{
    VCDMutableCalObject ics("VEVENT", true);
    const SystemDate start = *VCDCalObject::zuluStringAsDate("20270104T080000Z");
    ics.appendKey("DTSTART");
    ics.datetimeValue(start);
    ics.appendKey("UID");
    ics.stringValue("plan_12");
    ics.appendKey("SUMMARY");
    const std::string summary = "Pack, label; and \"move\" the crates\nthen " + std::string(80, 'x') + " \xC3\xA9t\xC3\xA9";
    ics.stringValue(summary);
    const std::string written = ics.icsString();
    for (size_t line = 0, next; line < written.size(); line = next + 2) {
        next = written.find("\r\n", line);
        EXPECT_LE(next - line, 75u) << "folded at 75 octets";
    }
    auto read = readWithLibical(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->uid, "plan_12");
    EXPECT_EQ(read->summary, summary);
    EXPECT_EQ(read->start, time_t(start.unixTime()));

    VCDCalObject reader(written);
    std::map<std::string, std::string> values;
    while (reader.nextLine())
        values[reader.key()] = reader.value();
    EXPECT_EQ(values["SUMMARY"], summary);
    EXPECT_EQ(values["UID"], "plan_12");
}

TEST(CalObjectTest, DatesDurationsAndParameters)
{
    VCDCalObject reader("BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20270104T090000\r\nDTEND;VALUE=DATE:20270106\r\n"
                        "ATTENDEE;CN=\"Doe; Ann\";PARTSTAT=IN-PROCESS:urn:uuid:1\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(reader.nextLine());
    ASSERT_TRUE(reader.nextLine());
    bool fullDay = true;
    auto berlin = reader.valueAsDateIsFullDay(&fullDay);
    ASSERT_TRUE(berlin);
    EXPECT_FALSE(fullDay);
    EXPECT_EQ(*berlin, *VCDCalObject::zuluStringAsDate("20270104T080000Z"));
    ASSERT_TRUE(reader.nextLine());
    auto day = reader.valueAsDateIsFullDay(&fullDay);
    EXPECT_TRUE(fullDay);
    ASSERT_TRUE(day);
    ASSERT_TRUE(reader.nextLine());
    EXPECT_EQ(reader.key(), "ATTENDEE");
    EXPECT_EQ(reader.valueForModifier("partstat"), "IN-PROCESS");
    EXPECT_EQ(reader.valueForModifier("CN"), "Doe; Ann");
    EXPECT_EQ(reader.value(), "urn:uuid:1");

    struct Case {
        const char* text;
        int64_t seconds;  // in UTC, where a day is 86400 s
    };
    for (const Case& c : {Case{"PT2H", 7200}, Case{"P1DT30M", 88200}, Case{"P2W", 14 * 86400}, Case{"-PT15M", -900}}) {
        auto components = VCDCalObject::icalDurationAsDateComponents(c.text);
        ASSERT_TRUE(components) << c.text;
        EXPECT_EQ(dateByAddingComponents(SystemDate(0), *components).timeIntervalSinceReferenceDate, double(c.seconds))
            << c.text;
    }
    for (const char* bad : {"", "P", "PT", "1H", "PT2X", "P1H"})
        EXPECT_FALSE(VCDCalObject::icalDurationAsDateComponents(bad)) << bad;
    EXPECT_FALSE(VCDCalObject::zuluStringAsDate("20271304T080000Z"));
}

// --- Tasks as items

class TasksToCalDavTest : public ::testing::Test {
protected:
    ExamplePlan plan;
    Ref<ZKTasksToCalDav> converter = make<ZKTasksToCalDav>();

    std::map<std::string, std::string> linesOf(const Data& data)
    {
        std::map<std::string, std::string> lines;
        VCDCalObject reader(text(data));
        int depth = 0;
        while (reader.nextLine()) {
            if (reader.key() == "BEGIN")
                ++depth;
            else if (reader.key() == "END")
                --depth;
            else if (depth == 2)
                lines[reader.key()] = reader.value();
        }
        return lines;
    }
};

TEST_F(TasksToCalDavTest, WholeDayOrTimedAndSummaries)
{
    auto milestone = plan.taskNamed("Lease signed");
    auto read = readWithLibical(text(converter->icsEventForTask(*milestone, "u", "1")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->wholeDay);
    EXPECT_EQ(read->end - read->start, 86400) << "a milestone covers its day";

    // A task of whole working days is a whole-day item; one that starts
    // after the start of work is timed.
    auto kickOff = plan.taskNamed("Kick-off meeting");
    auto schedule = plan.scenario().schedule();
    auto start = kickOff->startDate();
    const bool startsAtOpening = start->timeOfDay() <= schedule->startTimeForDayNumber(start->dayNumber());
    auto kick = readWithLibical(text(converter->icsEventForTask(*kickOff, "u", "1")));
    ASSERT_TRUE(kick);
    if (!kick->wholeDay) {
        EXPECT_EQ(kick->start, time_t(kickOff->startDate()->nsDate().unixTime()));
        EXPECT_EQ(kick->end, time_t(kickOff->endDate()->nsDate().unixTime()));
    }
    EXPECT_TRUE(startsAtOpening || !kick->wholeDay);

    plan.project().setTitle("Office move");
    EXPECT_EQ(linesOf(converter->icsEventForTask(*kickOff, "u", "1"))["SUMMARY"], "Kick-off meeting");
    converter->setIncludeGroupName(true);
    converter->setIncludeProjectName(true);
    const std::string group = kickOff->parentTask()->title();
    EXPECT_EQ(linesOf(converter->icsEventForTask(*kickOff, "u", "1"))["SUMMARY"],
              "Office move : " + group + " : Kick-off meeting");
    // Read back, only the last part is the title.
    VCDCalObject item("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Office move : " + group +
                      " : Kick-off call\r\nBEGIN:VALARM\r\nDESCRIPTION:Start\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    plan.edit([&] { converter->updateTaskFromCalObject(*kickOff, item); });
    EXPECT_EQ(kickOff->title(), "Kick-off call");
}

TEST_F(TasksToCalDavTest, ToDoStatesAndReadingEvents)
{
    auto task = plan.taskNamed("Negotiate lease");
    converter->setWriteAsToDo(true);
    plan.edit([&] { task->setCompleted(0.999); });
    auto lines = linesOf(converter->icsTodoForTask(*task, "u", "3"));
    EXPECT_EQ(lines["PERCENT-COMPLETE"], "99");
    EXPECT_EQ(lines["STATUS"], "IN-PROCESS");
    EXPECT_EQ(lines["SEQUENCE"], "3");
    EXPECT_EQ(lines["DUE"], VCDCalObject::datetimeAsZuluString(task->endDate()->nsDate()));
    plan.edit([&] { task->setCompleted(1.0); });
    lines = linesOf(converter->icsTodoForTask(*task, "u", "4"));
    EXPECT_EQ(lines["STATUS"], "COMPLETED");
    EXPECT_LE(lines["COMPLETED"], lines["DTSTAMP"]);

    // An event with both DURATION and DTEND ends after the duration.
    auto visits = plan.taskNamed("Visit candidate offices");
    const SystemDate newStart = visits->startDate()->nsDate().dateByAddingTimeInterval(7 * 86400);
    const std::string startText = VCDCalObject::datetimeAsZuluString(newStart);
    VCDCalObject event("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:" + startText + "\r\nDURATION:PT3H\r\nDTEND:" +
                       VCDCalObject::datetimeAsZuluString(newStart.dateByAddingTimeInterval(86400)) +
                       "\r\nSEQUENCE:7\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    plan.edit([&] { converter->updateTaskFromCalObject(*visits, event); });
    ASSERT_TRUE(visits->noEarlierThanConstraintDate()) << "an as-soon-as-possible task gets a constraint";
    EXPECT_EQ(visits->noEarlierThanConstraintDate()->nsDate(), newStart);
    EXPECT_EQ(converter->taskIDToSequence().at(std::to_string(visits->objectId())), "7");
}

// --- Against a CalDAV server

class CalDAVServerTest : public ::testing::Test, public ZKTasksToCalDavDelegate {
protected:
    void SetUp() override
    {
        ZK_REQUIRE_RADICALE(server);
        radicale = server;
        account = make<ZKServerAccount>();
        account->setAccountType(ZKServerAccountType::accountTypeNamed("CalDAV"));
        account->suppressValidation();
        account->setServerAddress(radicale->url("/"));
        account->setUsername(radicale->user);
        account->setPassword(radicale->password);
        name = "cal" + std::to_string(freePort());
        URLSession session(credentials(radicale->user, radicale->password));
        FetchResult made = fetch(session, makeRequest(collectionURL(), "MKCALENDAR"));
        ASSERT_EQ(made.status(), 201) << made.text();
        converter = make<ZKTasksToCalDav>();
        converter->setDelegate(this);
        calendar = make<VCDDavCalendar>(collectionURL());
        calendar->setTimeoutInterval(10);
        converter->setCalendar(calendar);
    }
    void TearDown() override
    {
        if (converter)
            converter->setDelegate(nullptr);
    }

    std::string collectionURL() const { return radicale->url("/" + radicale->user + "/" + name + "/"); }
    std::string storage() const
    {
        return radicale->folder + "/collections/collection-root/" + radicale->user + "/" + name;
    }
    // The items stored on the server, by UID, read with libical.
    std::map<std::string, ReadItem> stored() const
    {
        std::map<std::string, ReadItem> items;
        for (const auto& entry : fs::directory_iterator(storage())) {
            if (entry.path().extension() != ".ics")
                continue;
            std::ifstream in(entry.path());
            std::stringstream content;
            content << in.rdbuf();
            auto read = readWithLibical(content.str());
            EXPECT_TRUE(read) << entry.path();
            if (read)
                items[read->uid] = *read;
        }
        return items;
    }
    size_t leafCount() const
    {
        ZKProjectItem::Items leaves;
        plan.scenario().rootTask()->addDescendentsMatchingPredicate(
            [](const ZKProjectItem& item) { return !item.isGroup(); }, leaves);
        return leaves.size();
    }
    std::string nameOf(const ZKTask& task) const
    {
        return plan.scenario().scenarioUUID() + "_" + std::to_string(task.objectId());
    }

    std::optional<Error> run(bool publish)
    {
        done = false;
        result.reset();
        Ref<ZKScenario> scenario(&plan.scenario());
        // As the project's pass does: the edits so far become a change set.
        scenario->changeTrackingMark();
        if (publish)
            converter->publishFromScenario(scenario);
        else
            converter->subscribeToScenario(scenario);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60)) << "no report";
        return result;
    }

    // --- Delegate
    void tasksToCalDavCompleted(ZKTasksToCalDav&, const std::optional<Error>& error) override
    {
        ++completions;
        done = true;
        result = error;
    }
    Ref<ZKTask> newObjectMatchingTask(ZKTasksToCalDav&, const Ref<ZKTask>& task) override { return task; }
    Ref<ZKServerAccount> accountForChallenge() override { return account; }

    RadicaleServer* radicale = nullptr;
    ExamplePlan plan;
    Ref<ZKServerAccount> account;
    std::string name;
    Ref<ZKTasksToCalDav> converter;
    Ref<VCDDavCalendar> calendar;
    bool done = false;
    int completions = 0;
    std::optional<Error> result;
};

TEST_F(CalDAVServerTest, PublishedTasksAppearAsItemsAndFollowTheirDates)
{
    auto published = run(true);
    ASSERT_FALSE(published) << published->description();
    auto items = stored();
    ASSERT_EQ(items.size(), leafCount());
    auto kickOff = plan.taskNamed("Kick-off meeting");
    ASSERT_TRUE(items.contains(nameOf(*kickOff)));
    for (const auto& [uid, item] : items) {
        EXPECT_EQ(item.sequence, 1) << uid;
        EXPECT_EQ(item.kind, "VEVENT");
    }
    const ReadItem before = items[nameOf(*kickOff)];
    if (!before.wholeDay) {
        EXPECT_EQ(before.start, time_t(kickOff->startDate()->nsDate().unixTime()));
    }
    EXPECT_TRUE(calendar->cachingString());

    // Nothing changed: no item is written again.
    auto again = run(true);
    ASSERT_FALSE(again) << again->description();
    for (const auto& [uid, item] : stored())
        EXPECT_EQ(item.sequence, 1) << uid;

    // The plan moves by a week: every task that moved is written again with
    // its new dates.
    auto moved = kickOff->startDate()->dateByAddingDays(7);
    plan.edit([&] {
        kickOff->setNoEarlierThanConstraintDate(moved);
        kickOff->setNoEarlierThanConstrainedTaskEnd(0);
    });
    auto republished = run(true);
    ASSERT_FALSE(republished) << republished->description();
    items = stored();
    ASSERT_EQ(items.size(), leafCount());
    const ReadItem after = items[nameOf(*kickOff)];
    EXPECT_EQ(after.sequence, 2);
    EXPECT_GE(after.start - before.start, 6 * 86400);
    if (!after.wholeDay) {
        EXPECT_EQ(after.start, time_t(kickOff->startDate()->nsDate().unixTime()));
    }

    // The cache taken with the plan and restored knows every item.
    auto restored = make<ZKTasksToCalDav>(converter->cacheContents());
    EXPECT_EQ(restored->taskIDToCalDavName(), converter->taskIDToCalDavName());
    EXPECT_EQ(restored->lastSyncTime().has_value(), true);
}

// An item changed on the calendar refuses a publish over it; a refresh
// takes the change into the plan and the next publish goes through.
TEST_F(CalDAVServerTest, ConflictsAndRefresh)
{
    ASSERT_FALSE(run(true));
    auto task = plan.taskNamed("Negotiate lease");
    const std::string url = collectionURL() + nameOf(*task) + ".ics";
    URLSession session(credentials(radicale->user, radicale->password));
    FetchResult current = fetch(session, makeRequest(url));
    ASSERT_EQ(current.status(), 200);
    std::string changed = current.text();
    changed.replace(changed.find("SUMMARY:Negotiate lease"), 23, "SUMMARY:Negotiate the lease");
    URLRequest put = makeRequest(url, "PUT", changed);
    put.setValue("text/calendar", "Content-Type");
    const long status = fetch(session, put).status();
    ASSERT_TRUE(status == 201 || status == 204) << status;

    plan.edit([&] { task->setNotes(Value(std::string("Bring the floor plan"))); });
    auto refused = run(true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->domain, ZKPublishSubscribeActionErrorDomain);
    EXPECT_EQ(refused->code, ZKPublishActionServerVersionChangedError);
    EXPECT_EQ(task->title(), "Negotiate lease") << "the plan is as it was";

    auto refreshed = run(false);
    ASSERT_FALSE(refreshed) << refreshed->description();
    EXPECT_EQ(task->title(), "Negotiate the lease");
    auto republished = run(true);
    ASSERT_FALSE(republished) << republished->description();
    auto items = stored();
    EXPECT_EQ(items.size(), leafCount());
    EXPECT_EQ(items[nameOf(*task)].summary, "Negotiate the lease");

    // An item deleted on the calendar is reported and comes back with the
    // next publish.
    fs::remove(storage() + "/" + nameOf(*task) + ".ics");
    ASSERT_FALSE(run(false));
    EXPECT_FALSE(converter->taskIDToCalDavName().contains(std::to_string(task->objectId())));
    ASSERT_FALSE(run(true));
    EXPECT_EQ(stored().size(), leafCount());
}

// Faults: the plan stays as it was, the error says what happened, and a
// retry writes every item once.
TEST_F(CalDAVServerTest, FaultsThenARetryWritesEveryItemOnce)
{
    // A wrong password.
    account->setPassword(std::string("wrong"));
    auto refused = run(true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->domain, VCDDavConnectionErrorDomain);
    EXPECT_EQ(refused->code, 401);
    EXPECT_EQ(completions, 1);
    account->setPassword(radicale->password);

    // The server stops in the middle of the upload.
    bool stopped = false;
    std::function<void()> watch = [&] {
        size_t count = 0;
        if (fs::exists(storage()))
            for (const auto& entry : fs::directory_iterator(storage()))
                count += entry.path().extension() == ".ics";
        if (count >= 5) {
            radicale->stop();
            stopped = true;
            return;
        }
        if (!done)
            RunLoop::main().scheduleTimer(0.001, watch);
    };
    RunLoop::main().scheduleTimer(0, watch);
    const std::string before = plan.scenario().rootTask()->title();
    auto interrupted = run(true);
    std::string reason;
    ASSERT_TRUE(radicale->restart(&reason)) << reason;
    if (stopped) {
        ASSERT_TRUE(interrupted);
        EXPECT_EQ(interrupted->domain, ZKURLErrorDomain);
        EXPECT_LT(stored().size(), leafCount());
    }
    auto retried = run(true);
    ASSERT_FALSE(retried) << retried->description();
    auto items = stored();
    EXPECT_EQ(items.size(), leafCount());
    for (const auto& [uid, item] : items)
        EXPECT_TRUE(uid.starts_with(plan.scenario().scenarioUUID())) << uid;

    // No answer within the time limit.
    SilentServer silent;
    auto slow = make<VCDDavCalendar>("http://127.0.0.1:" + std::to_string(silent.port()) + "/cal/");
    slow->setTimeoutInterval(1);
    auto other = make<ZKTasksToCalDav>();
    other->setDelegate(this);
    other->setCalendar(slow);
    done = false;
    other->publishFromScenario(Ref<ZKScenario>(&plan.scenario()));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 30));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, ZKURLErrorTimedOut);
    other->setDelegate(nullptr);
}

// A server failure and an expired certificate, on the WebDAV server.
TEST_F(CalDAVServerTest, ServerErrorAndExpiredCertificate)
{
    ZK_REQUIRE_APACHE(apache);
    account->setUsername(apache->user);
    account->setPassword(apache->password);
    const std::string folder = "/dav/cal-" + std::to_string(freePort()) + "/";
    fs::create_directories(apache->davFolder() + folder.substr(4));
    fs::permissions(apache->davFolder() + folder.substr(4), fs::perms::all);

    converter->setCalendar(make<VCDDavCalendar>(apache->httpURL(folder)));
    apache->setFault("fault-500-put", true);
    auto failed = run(true);
    apache->setFault("fault-500-put", false);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->domain, VCDDavConnectionErrorDomain);
    EXPECT_EQ(failed->code, 500);
    EXPECT_TRUE(fs::is_empty(apache->davFolder() + folder.substr(4)));

    converter->setCalendar(
        make<VCDDavCalendar>("https://127.0.0.1:" + std::to_string(apache->expiredPort) + folder));
    auto expired = run(true);
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->domain, ZKURLErrorDomain);
    EXPECT_LE(expired->code, ZKURLErrorSecureConnectionFailed);

    converter->setCalendar(make<VCDDavCalendar>(apache->httpURL(folder)));
    auto retried = run(true);
    ASSERT_FALSE(retried) << retried->description();
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(apache->davFolder() + folder.substr(4)))
        files += entry.path().extension() == ".ics";
    EXPECT_EQ(files, leafCount());
}

} // namespace
} // namespace zk::testing

#include "Model/Plan/ZKResource.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Sync/CalDAV/ZKVacationCalendarSubscriptionAction.h"

namespace zk::testing {
namespace {

TEST(URLCalendarSubscriptionTest, WebcalAddressesAreReadOverHttp)
{
    struct Case {
        const char* given;
        std::optional<std::string> url;
    };
    for (const Case& c : {Case{"webcal://example.com/team/holidays.ics", "http://example.com/team/holidays.ics"},
                          Case{"webcal://user@example.com:8443/h.ics?x=1#f", "http://example.com/h.ics"},
                          Case{"https://example.com:8443/h.ics", "https://example.com:8443/h.ics"},
                          Case{"WebCal://example.com/h.ics", "WebCal://example.com/h.ics"},
                          Case{"webcal://example.com/team%20days.ics", std::nullopt},
                          Case{"not an address", std::nullopt}}) {
        auto action = make<ZKURLCalendarSubscriptionAction>();
        action->setCalendarURLString(std::string(c.given));
        EXPECT_EQ(action->url(), c.url) << c.given;
    }
    // The same address keeps the calendar (and what it knows); another
    // one replaces it.
    auto action = make<ZKURLCalendarSubscriptionAction>();
    action->setCalendarURLString(std::string("https://example.com/a.ics"));
    auto first = action->remoteCalendar();
    first->setCachingString(std::string("seen"));
    action->setCalendarURLString(std::string("https://example.com/a.ics"));
    EXPECT_EQ(action->remoteCalendar(), first);
    action->setCalendarURLString(std::string("https://example.com/b.ics"));
    EXPECT_NE(action->remoteCalendar(), first);
    EXPECT_FALSE(action->remoteCalendar()->cachingString());
}

// A resource takes its time off from a calendar on a web server.
TEST(URLCalendarSubscriptionTest, ARefreshTurnsAWebCalendarIntoTimeOff)
{
    ZK_REQUIRE_APACHE(apache);
    ExamplePlan plan;
    auto anna = plan.resourceNamed("Anna Berg");
    ASSERT_TRUE(anna);
    const std::string file = "holidays-" + std::to_string(freePort()) + ".ics";
    auto publish = [&](const std::string& events) {
        std::ofstream(apache->folder + "/htdocs/" + file, std::ios::trunc)
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nX-WR-CALNAME:Holidays\r\n" << events
            << "END:VCALENDAR\r\n";
    };
    const std::string allDay = "BEGIN:VEVENT\r\nUID:ski\r\nSUMMARY:Skiing\r\nDTSTART;VALUE=DATE:20270118\r\n"
                               "DTEND;VALUE=DATE:20270120\r\nEND:VEVENT\r\n";
    const std::string timed = "BEGIN:VEVENT\r\nUID:dentist\r\nSUMMARY:Dentist\r\nDTSTART:20270111T090000Z\r\n"
                              "DURATION:PT2H\r\nBEGIN:VALARM\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    publish(allDay + timed);

    auto action = make<ZKURLCalendarSubscriptionAction>();
    action->setProject(&plan.project());
    action->setCalendarURLString(apache->httpURL("/" + file));
    action->setResource(anna);
    auto refresh = [&] {
        bool done = false;
        plan.project().performSingleAction(action, ZKSubscribeDirection,
                                           [&](ZKProject&, const std::optional<Error>&) { done = true; });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 30));
        return action->lastError();
    };
    const int64_t skiing = ZKDateTime(*VCDCalObject::zuluStringAsDate("20270118T120000Z")).dayNumber();
    EXPECT_FALSE(anna->schedule()->timeSpansForDayNumber(skiing).empty());

    auto refreshed = refresh();
    ASSERT_FALSE(refreshed) << refreshed->description();
    auto calendar = action->modelCalendarIfExists();
    ASSERT_TRUE(calendar);
    EXPECT_FALSE(calendar->isOvertime());
    ASSERT_EQ(calendar->events().size(), 2u);
    std::map<std::string, Ref<ZKCalendarEvent>> byTitle;
    for (const auto& event : calendar->events())
        byTitle[event->title()] = event;
    // Whole days: the 18th from midnight through the end of the 19th.
    EXPECT_EQ(byTitle["Skiing"]->start()->dayNumber(), skiing);
    EXPECT_EQ(byTitle["Skiing"]->start()->timeOfDay(), 0);
    EXPECT_EQ(byTitle["Skiing"]->end()->dayNumber(), skiing + 1);
    EXPECT_EQ(byTitle["Skiing"]->end()->timeOfDay(), 86400);
    EXPECT_EQ(byTitle["Dentist"]->end()->nsDate(), *VCDCalObject::zuluStringAsDate("20270111T110000Z"));
    EXPECT_TRUE(anna->schedule()->timeSpansForDayNumber(skiing).empty());
    EXPECT_TRUE(anna->schedule()->timeSpansForDayNumber(skiing + 1).empty());
    EXPECT_FALSE(anna->schedule()->timeSpansForDayNumber(skiing + 2).empty());
    EXPECT_FALSE(plan.scenario().schedule()->timeSpansForDayNumber(skiing).empty()) << "only Anna is away";

    // The calendar changes: a refresh rebuilds the time off, nothing kept
    // twice; a server that fails leaves the last time off in place.
    publish(timed);
    ASSERT_FALSE(refresh());
    EXPECT_EQ(action->modelCalendarIfExists()->events().size(), 1u);
    EXPECT_FALSE(anna->schedule()->timeSpansForDayNumber(skiing).empty());
    std::filesystem::remove(apache->folder + "/htdocs/" + file);
    auto missing = refresh();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, 404);

    // The archive keeps the address and the owner.
    auto archived = action->propertyList();
    auto restored = make<ZKURLCalendarSubscriptionAction>();
    restored->setPropertyList(archived);
    EXPECT_EQ(restored->url(), action->url());
    EXPECT_EQ(restored->resourceId(), anna->objectId());
}

} // namespace
} // namespace zk::testing

#include "Sync/CalDAV/ZKCalDavSyncEventsAction.h"

namespace zk::testing {
namespace {

// The action a plan keeps: it logs in, publishes through the project's
// queue, keeps its cache with the plan and refuses a wrong password.
TEST_F(CalDAVServerTest, TheSyncActionPublishesThroughThePlansQueue)
{
    account->setVerified(true);
    auto action = make<ZKCalDavSyncEventsAction>();
    action->setServerAccount(account);
    action->setCalendarURL(collectionURL());
    action->setProject(&plan.project());
    plan.project().addAction(action);
    auto runAction = [&](int32_t direction) {
        bool finished = false;
        plan.project().performSingleAction(action, direction,
                                           [&](ZKProject&, const std::optional<Error>&) { finished = true; });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return finished; }, 60));
        return action->lastError();
    };
    auto published = runAction(ZKPublishDirection);
    ASSERT_FALSE(published) << published->description();
    EXPECT_EQ(stored().size(), leafCount());
    ASSERT_TRUE(action->worker());
    auto names = action->worker()->taskIDToCalDavName();

    // The cache goes with the plan and comes back with it; a URL with the
    // same path keeps it, another path drops it.
    auto cached = action->cachedData();
    ASSERT_TRUE(cached);
    auto reopened = make<ZKCalDavSyncEventsAction>();
    reopened->setPropertyList(action->propertyList());
    reopened->loadCachedData(*cached);
    ASSERT_TRUE(reopened->worker());
    EXPECT_EQ(reopened->worker()->taskIDToCalDavName(), names);
    EXPECT_EQ(reopened->calendarURL(), collectionURL());
    reopened->setCalendarURL("http://localhost:1" + collectionURL().substr(collectionURL().find('/', 8)));
    EXPECT_TRUE(reopened->worker());
    reopened->setCalendarURL(collectionURL() + "other/");
    EXPECT_FALSE(reopened->worker());

    auto refreshed = runAction(ZKSubscribeDirection);
    ASSERT_FALSE(refreshed) << refreshed->description();

    account->setPassword(std::string("wrong"));
    auto refused = runAction(ZKPublishDirection);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ZKPublishActionAccountRefusedError);
    account->setPassword(radicale->password);
    EXPECT_EQ(stored().size(), leafCount());
    plan.project().removeAction(action);
}

} // namespace
} // namespace zk::testing
