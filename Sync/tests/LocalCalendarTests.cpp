// The local calendar store (a folder of iCalendar files), the action that
// keeps a plan's tasks in one of its calendars, and the subscription that
// takes time off from one.

#include "SyncTestSupport.h"

#include "App/ZKDocument.h"
#include "App/ZKWebDAVMacDelegate.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Sync/CalDAV/VCDLocalCalendar.h"
#include "Sync/CalDAV/ZKLocalCalendarSubscriptionAction.h"
#include "Sync/CalDAV/ZKLocalCalendarSyncAction.h"
#include "examples/ExamplePlan.h"

#include <libical/ical.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace zk::testing {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string calendarFile(const std::string& name, const std::string& events = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nX-WR-CALNAME:" + name + "\r\n" + events
         + "END:VCALENDAR\r\n";
}

// UID to DTSTART (seconds since 1970) of every event, read with libical.
std::map<std::string, time_t> eventsReadByLibical(const std::string& text)
{
    std::map<std::string, time_t> events;
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    if (!calendar)
        return events;
    for (icalcomponent* item = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); item;
         item = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        events[icalcomponent_get_uid(item) ? icalcomponent_get_uid(item) : ""] =
            icaltime_as_timet_with_zone(icalcomponent_get_dtstart(item), icaltimezone_get_utc_timezone());
    icalcomponent_free(calendar);
    return events;
}

class LocalCalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("zk-calendars-" + std::to_string(freePort()));
        fs::create_directories(folder);
        VCDLocalCalendar::setStoreFolder(folder);
        ZKWebDAVMacDelegate::install();
        document = make<ZKDocument>();
        example = std::make_unique<ExamplePlan>(*document->project());
    }
    void TearDown() override
    {
        for (const auto& action : std::vector(project().publishingActions()))
            project().removeAction(action);
        RunLoop::main().runUntilIdle();
        VCDLocalCalendar::setStoreFolder(std::nullopt);
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    ZKProject& project() { return *document->project(); }
    std::optional<Error> run(const Ref<ZKPublishSubscribeAction>& action, int32_t direction)
    {
        bool done = false;
        project().performSingleAction(action, direction, [&](ZKProject&, const std::optional<Error>&) { done = true; });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 30)) << "no report";
        RunLoop::main().runUntilIdle();
        return action->lastError();
    }
    size_t leafCount() const
    {
        ZKProjectItem::Items leaves;
        example->scenario().rootTask()->addDescendentsMatchingPredicate(
            [](const ZKProjectItem& item) { return !item.isGroup(); }, leaves);
        return leaves.size();
    }

    fs::path folder;
    Ref<ZKDocument> document;
    std::unique_ptr<ExamplePlan> example;
};

TEST_F(LocalCalendarTest, TheStoreListsOnlyCalendarFilesWithPlainNames)
{
    writeText(folder / "work.ics", calendarFile("Work"));
    writeText(folder / "home.ics", calendarFile("Home"));
    writeText(folder / "locked.ics", calendarFile("Locked"));
    fs::permissions(folder / "locked.ics", fs::perms::owner_read | fs::perms::group_read);
    writeText(folder / ".hidden.ics", calendarFile("Hidden"));
    writeText(folder / "notes.txt", "not a calendar");
    writeText(folder / "bad.ics", "not a calendar either");
    writeText(folder.parent_path() / (folder.filename().string() + "-outside.ics"), calendarFile("Outside"));

    std::vector<std::string> listed;
    for (const auto& calendar : VCDLocalCalendar::localCalendars())
        listed.push_back(calendar->calendarIdentifier() + "=" + calendar->calendarName().value_or(""));
    EXPECT_EQ(listed, (std::vector<std::string>{"home=Home", "locked=Locked", "work=Work"}));

    // Identifiers are file names in the folder and nothing else.
    for (const std::string& identifier : std::vector<std::string>{"../" + folder.filename().string() + "-outside", ".hidden", "", "a/b",
                                         "work.ics/..", "missing"})
        EXPECT_FALSE(VCDLocalCalendar::calendarWithIdentifier(identifier)) << identifier;
    fs::remove(folder.parent_path() / (folder.filename().string() + "-outside.ics"));

    // Read-only calendars are never offered for writing.
    auto action = make<ZKLocalCalendarSyncAction>();
    int changes = 0;
    std::vector<std::string> writable;
    for (const auto& calendar : action->localCalendars())
        writable.push_back(calendar->calendarIdentifier());
    EXPECT_EQ(writable, (std::vector<std::string>{"home", "work"}));
    action->setLocalCalendarsChangedHandler([&] { ++changes; });
    VCDLocalCalendar::noteCalendarsChanged();
    writeText(folder / "more.ics", calendarFile("More"));
    VCDLocalCalendar::noteCalendarsChanged();
    VCDLocalCalendar::noteCalendarsChanged();
    EXPECT_EQ(changes, 2);  // the first look, then the new file; not the unchanged third
}

// Tasks published to a local calendar appear there (read back with
// libical) and follow a change of dates; the document is marked changed;
// a refresh runs; a calendar that went away fails as not configured.
TEST_F(LocalCalendarTest, TasksArePublishedToTheCalendarFileAndFollowTheirDates)
{
    writeText(folder / "work.ics", calendarFile("Work", "BEGIN:VEVENT\r\nUID:mine\r\nSUMMARY:My own\r\n"
                                                       "DTSTART:20270105T120000Z\r\nDTEND:20270105T130000Z\r\n"
                                                       "END:VEVENT\r\n"));
    auto action = make<ZKLocalCalendarSyncAction>();
    action->setProject(&project());
    project().addAction(action);
    EXPECT_FALSE(action->isFullyConfigured());
    auto unset = run(action, ZKPublishDirection);
    ASSERT_TRUE(unset);
    action->setLocalCalendar(action->localCalendars().front());
    EXPECT_EQ(action->localCalendarUID(), "work");

    document->updateChangeCountCleared();
    auto published = run(action, ZKPublishDirection);
    ASSERT_FALSE(published) << published->description();
    EXPECT_TRUE(document->isDocumentEdited());
    auto events = eventsReadByLibical(readText(folder / "work.ics"));
    EXPECT_EQ(events.size(), leafCount() + 1);
    EXPECT_TRUE(events.contains("mine"));
    auto kickOff = example->taskNamed("Kick-off meeting");
    ASSERT_TRUE(kickOff);
    const std::string name = example->scenario().scenarioUUID() + "_" + std::to_string(kickOff->objectId());
    ASSERT_TRUE(events.contains(name));
    const time_t before = events[name];

    // A week later: the item follows; nothing is doubled.
    auto moved = kickOff->startDate()->dateByAddingDays(7);
    example->edit([&] {
        kickOff->setNoEarlierThanConstraintDate(moved);
        kickOff->setNoEarlierThanConstrainedTaskEnd(0);
    });
    ASSERT_FALSE(run(action, ZKPublishDirection));
    events = eventsReadByLibical(readText(folder / "work.ics"));
    EXPECT_EQ(events.size(), leafCount() + 1);
    EXPECT_GE(events[name] - before, 6 * 86400);

    auto refreshed = run(action, ZKSubscribeDirection);
    ASSERT_FALSE(refreshed) << refreshed->description();

    // The cache goes with the plan.
    auto reopened = make<ZKLocalCalendarSyncAction>();
    reopened->setPropertyList(action->propertyList());
    reopened->loadCachedData(*action->cachedData());
    EXPECT_EQ(reopened->localCalendarUID(), "work");
    EXPECT_EQ(reopened->exclusionEventSet(), action->exclusionEventSet());

    // The calendar goes away: not configured, nothing written elsewhere.
    fs::remove(folder / "work.ics");
    auto gone = run(action, ZKPublishDirection);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->code, ZKPublishSubscribeAction::notConfiguredErrorInAction(action.get()).code);
    EXPECT_FALSE(fs::exists(folder / "work.ics"));
}

// A subscription to the same calendar takes the other events as time off
// and skips the plan's own items.
TEST_F(LocalCalendarTest, ASubscriptionSkipsThePlansOwnItems)
{
    writeText(folder / "team.ics",
              calendarFile("Team", "BEGIN:VEVENT\r\nUID:ski\r\nSUMMARY:Skiing\r\nDTSTART;VALUE=DATE:20270118\r\n"
                                   "DTEND;VALUE=DATE:20270120\r\nEND:VEVENT\r\n"));
    writeText(folder / "another.ics", calendarFile("Another"));
    auto sync = make<ZKLocalCalendarSyncAction>();
    sync->setProject(&project());
    project().addAction(sync);
    sync->setLocalCalendarUID("team");
    ASSERT_FALSE(run(sync, ZKPublishDirection));

    auto anna = example->resourceNamed("Anna Berg");
    ASSERT_TRUE(anna);
    auto subscription = make<ZKLocalCalendarSubscriptionAction>();
    subscription->setProject(&project());
    project().addAction(subscription);
    subscription->chooseDefaultCalendar();
    EXPECT_EQ(subscription->localCalendarIdentifier(), "another");
    subscription->setLocalCalendarIdentifier("team");
    subscription->setResource(anna);
    auto refreshed = run(subscription, ZKSubscribeDirection);
    ASSERT_FALSE(refreshed) << refreshed->description();
    ASSERT_TRUE(subscription->modelCalendarIfExists());
    ASSERT_EQ(subscription->modelCalendarIfExists()->events().size(), 1u);
    EXPECT_EQ(subscription->modelCalendarIfExists()->events().front()->title(), "Skiing");
    EXPECT_EQ(subscription->title(), "Subscribe to Apple Calendar: Team");

    // The archive restores the choice and its name.
    auto restored = make<ZKLocalCalendarSubscriptionAction>();
    restored->setPropertyList(subscription->propertyList());
    EXPECT_EQ(restored->localCalendarIdentifier(), "team");
    EXPECT_EQ(restored->title(), "Subscribe to Apple Calendar: Team");
    // An identifier from a plan that is not a plain file name names nothing.
    restored->setPropertyList(ValueDictionary{{"localCalendarUID", Value("../team")}});
    EXPECT_FALSE(restored->isFullyConfigured());
}

// An item changed in the file by another program refuses a publish over
// it; a refresh takes the change into the plan and the next publish goes
// through, keeping the other program's own events.
TEST_F(LocalCalendarTest, AnItemChangedInTheFileIsAConflict)
{
    writeText(folder / "work.ics", calendarFile("Work"));
    auto action = make<ZKLocalCalendarSyncAction>();
    action->setProject(&project());
    project().addAction(action);
    action->setLocalCalendarUID("work");
    ASSERT_FALSE(run(action, ZKPublishDirection));

    auto task = example->taskNamed("Negotiate lease");
    ASSERT_TRUE(task);
    std::string text = readText(folder / "work.ics");
    const size_t summary = text.find("SUMMARY:Negotiate lease");
    ASSERT_NE(summary, std::string::npos);
    text.replace(summary, 23, "SUMMARY:Negotiate the lease");
    text.replace(text.find("END:VCALENDAR"), 13,
                 "BEGIN:VEVENT\r\nUID:theirs\r\nSUMMARY:Theirs\r\nDTSTART:20270106T090000Z\r\n"
                 "DTEND:20270106T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR");
    writeText(folder / "work.ics", text);

    example->edit([&] { task->setNotes(Value(std::string("Bring the floor plan"))); });
    auto refused = run(action, ZKPublishDirection);
    ASSERT_TRUE(refused);
    EXPECT_EQ(task->title(), "Negotiate lease") << "the plan is as it was";

    auto refreshed = run(action, ZKSubscribeDirection);
    ASSERT_FALSE(refreshed) << refreshed->description();
    EXPECT_EQ(task->title(), "Negotiate the lease");
    auto republished = run(action, ZKPublishDirection);
    ASSERT_FALSE(republished) << republished->description();
    auto events = eventsReadByLibical(readText(folder / "work.ics"));
    EXPECT_TRUE(events.contains("theirs"));
    EXPECT_EQ(readText(folder / "work.ics").find("SUMMARY:Negotiate lease"), std::string::npos);
}

} // namespace
} // namespace zk::testing
