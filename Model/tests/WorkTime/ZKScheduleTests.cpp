#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zk {
namespace {

class FakeResource : public Object, public ZKScheduleDelegate {
public:
    FakeResource() { undoManager->setGroupsByEvent(false); }
    UndoManager* undoManagerForSchedule(ZKSchedule*) override { return undoManager.get(); }
    void scheduleWillChange() override { ++willChange; }
    void scheduleDidChange() override { ++didChange; }
    unsigned scheduleGranularity() override { return 0; }
    std::vector<Ref<ZKSchedule>> childSchedules() override { return children; }
    Ref<ZKDateTime> scenarioStartDate() override { return make<ZKDateTime>(0, 0.0); }

    Ref<UndoManager> undoManager = make<UndoManager>();
    std::vector<Ref<ZKSchedule>> children;
    int willChange = 0;
    int didChange = 0;
};

class NotificationCounter {
public:
    explicit NotificationCounter(const ZKSchedule* schedule)
        : token_(NotificationCenter::defaultCenter().addObserver(ScheduleDidChangeNotification, schedule,
                                                                 [this](const Notification&) { ++count; }))
    {
    }
    ~NotificationCounter() { NotificationCenter::defaultCenter().removeObserver(token_); }
    int count = 0;

private:
    NotificationCenter::Token token_;
};

std::vector<double> spans(const ZKSchedule& schedule, int weekday)
{
    return schedule.timeSpansForDayOfWeek(weekday);
}

TEST(Schedule, NormalWeekFallsBackToInheritedAndStandardDays)
{
    auto schedule = make<ZKSchedule>();
    EXPECT_EQ(spans(*schedule, 1), (std::vector<double>{28800, 43200, 46800, 61200}));
    EXPECT_TRUE(spans(*schedule, 0).empty());
    EXPECT_EQ(schedule->workingDaysForNormalWeek(), 5);
    EXPECT_EQ(schedule->totalDurationForNormalWeek(), 144000);
    EXPECT_EQ(schedule->standardHoursString(), "-;-;-;-;-;-;-");
    EXPECT_EQ(ZKSchedule::standardWorkHours()->standardHoursString(),
              ";28800,43200,46800,61200;28800,43200,46800,61200;28800,43200,46800,61200;"
              "28800,43200,46800,61200;28800,43200,46800,61200;");
    EXPECT_EQ(ZKSchedule::allHours()->totalDurationForNormalWeek(), 604800);
    EXPECT_EQ(ZKSchedule::allHours()->workingDaysForNormalWeek(), 7);

    auto parent = make<ZKSchedule>();
    parent->setStandardHoursString("-;-;-;32400,61200;-;-;-");
    schedule->setInheritedSchedule(parent);
    EXPECT_EQ(spans(*schedule, 3), (std::vector<double>{32400, 61200}));
    schedule->setStandardHoursString("-;-;-;36000,39600;-;-;-");
    EXPECT_EQ(spans(*schedule, 3), (std::vector<double>{36000, 39600}));
    EXPECT_EQ(spans(*parent, 3), (std::vector<double>{32400, 61200}));
    // A schedule never inherits from itself, also not through others.
    parent->setInheritedSchedule(schedule);
    EXPECT_FALSE(parent->inheritedSchedule());
}

TEST(Schedule, StandardHoursTexts)
{
    auto schedule = make<ZKSchedule>();
    schedule->setStandardHoursString("-;-;-;-;-;-;-");
    EXPECT_FALSE(schedule->hasCustomNormalSchedule());
    schedule->setStandardHoursString(";0,3600;-;-;-;-;-");
    EXPECT_EQ(schedule->standardHoursString(), ";0,3600;-;-;-;-;-");
    EXPECT_TRUE(schedule->isCustomSchedule());
    // A short text changes the weekdays it names and leaves the others.
    schedule->setStandardHoursString("-;7200,10800");
    EXPECT_EQ(schedule->standardHoursString(), "-;7200,10800;-;-;-;-;-");
    schedule->setStandardHoursString("");
    EXPECT_EQ(schedule->standardHoursString(), ";7200,10800;-;-;-;-;-");
}

TEST(Schedule, AddingHoursInstallsACopyAndUndoes)
{
    auto resource = make<FakeResource>();
    auto schedule = make<ZKSchedule>();
    schedule->setDelegate(resource.get());
    Ref<ZKScheduledDay> standardMonday = schedule->normalScheduleForDayOfTheWeek(1);

    resource->undoManager->beginUndoGrouping();
    schedule->beginScheduleChanges();
    schedule->addHoursBetweenStart(61200, 64800, 1);
    schedule->finishedScheduleChanges();
    resource->undoManager->endUndoGrouping();
    EXPECT_EQ(spans(*schedule, 1), (std::vector<double>{28800, 43200, 46800, 64800}));
    EXPECT_EQ(spans(*ZKSchedule::standardWorkHours(), 1), (std::vector<double>{28800, 43200, 46800, 61200}));
    EXPECT_EQ(standardMonday->totalDuration(), 28800);

    resource->undoManager->undo();
    EXPECT_FALSE(schedule->hasCustomScheduleForDayOfTheWeek(1));
    resource->undoManager->redo();
    EXPECT_TRUE(schedule->hasCustomScheduleForDayOfTheWeek(1));

    // Hours already worked install nothing and record nothing.
    resource->undoManager->removeAllActions();
    Ref<ZKScheduledDay> own = schedule->normalScheduleForDayOfTheWeek(1);
    schedule->addHoursBetweenStart(30000, 40000, 1);
    EXPECT_EQ(schedule->normalScheduleForDayOfTheWeek(1), own);
    EXPECT_FALSE(resource->undoManager->canUndo());
}

TEST(Schedule, BracketsCountNotifyAndNest)
{
    auto resource = make<FakeResource>();
    auto schedule = make<ZKSchedule>();
    auto child = make<ZKSchedule>();
    schedule->setDelegate(resource.get());
    resource->children = {child};
    NotificationCounter notices(schedule.get());
    NotificationCounter childNotices(child.get());

    resource->undoManager->beginUndoGrouping();
    schedule->beginScheduleChanges();
    schedule->beginScheduleChanges();
    schedule->addHoursBetweenStart(0, 3600, 0);
    schedule->finishedScheduleChanges();
    // The inner finish leaves the outer bracket open.
    EXPECT_TRUE(schedule->delayingScheduleChanges());
    EXPECT_TRUE(child->delayingScheduleChanges());
    EXPECT_EQ(schedule->changeCount(), 0u);
    EXPECT_EQ(notices.count, 0);
    schedule->finishedScheduleChanges();
    resource->undoManager->endUndoGrouping();
    EXPECT_EQ(schedule->changeCount(), 1u);
    EXPECT_EQ(child->changeCount(), 1u);
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(childNotices.count, 1);
    EXPECT_EQ(resource->willChange, 1);
    EXPECT_EQ(resource->didChange, 1);

    // A finish without a bracket does nothing.
    schedule->finishedScheduleChanges();
    EXPECT_EQ(schedule->changeCount(), 1u);
    EXPECT_EQ(notices.count, 1);

    // Undo and redo are bracketed and announced like the change itself.
    resource->undoManager->undo();
    EXPECT_FALSE(schedule->hasCustomScheduleForDayOfTheWeek(0));
    EXPECT_FALSE(schedule->delayingScheduleChanges());
    EXPECT_EQ(schedule->changeCount(), 2u);
    EXPECT_EQ(notices.count, 2);
    EXPECT_EQ(resource->didChange, 2);
    resource->undoManager->redo();
    EXPECT_TRUE(schedule->hasCustomScheduleForDayOfTheWeek(0));
    EXPECT_FALSE(schedule->delayingScheduleChanges());
    EXPECT_EQ(schedule->changeCount(), 3u);
}

TEST(Schedule, Calendars)
{
    auto schedule = make<ZKSchedule>();
    auto timeOff = schedule->timeOffCalendar();
    EXPECT_EQ(timeOff->name(), "Time Off");
    EXPECT_TRUE(timeOff->isEditable());
    EXPECT_FALSE(timeOff->isOvertime());
    EXPECT_EQ(schedule->timeOffCalendar(), timeOff);
    EXPECT_TRUE(schedule->overtimeCalendar()->isOvertime());
    EXPECT_FALSE(schedule->hasCustomScheduleExceptions());

    auto subscribed = make<ZKCalendar>(schedule.get());
    subscribed->setName("Holidays");
    schedule->addCalendar(subscribed);
    EXPECT_EQ(schedule->calendars().front(), subscribed);
    EXPECT_EQ(schedule->calendarNamed("Holidays"), subscribed);
    schedule->removeCalendar(subscribed);
    EXPECT_FALSE(schedule->calendarNamed("Holidays"));

    // Closing a bracket sorts the events by start.
    schedule->beginScheduleChanges();
    for (int64_t day : {30, 10, 20}) {
        auto event = make<ZKCalendarEvent>();
        event->setStart(make<ZKDateTime>(day, 0.0));
        event->setEnd(make<ZKDateTime>(day, 3600.0));
        timeOff->addEvent(event);
    }
    EXPECT_TRUE(schedule->calendarsDidChange());
    schedule->finishedScheduleChanges();
    EXPECT_FALSE(schedule->calendarsDidChange());
    ASSERT_EQ(timeOff->events().size(), 3u);
    EXPECT_EQ(timeOff->events()[0]->start()->dayNumber(), 10);
    EXPECT_EQ(timeOff->events()[2]->start()->dayNumber(), 30);
    EXPECT_TRUE(schedule->hasCustomScheduleExceptions());
}

TEST(Schedule, CopiesOwnTheirDaysCalendarsAndRepetitions)
{
    auto resource = make<FakeResource>();
    auto schedule = make<ZKSchedule>();
    schedule->setStandardHoursString("-;0,3600;-;-;-;-;-");
    auto event = make<ZKCalendarEvent>();
    event->setStart(make<ZKDateTime>(5, 0.0));
    event->setEnd(make<ZKDateTime>(5, 3600.0));
    event->setRepetition(make<VCDCalRepetition>("FREQ=DAILY"));
    schedule->overtimeCalendar()->addEvent(event);
    schedule->setDelegate(resource.get());

    auto copy = schedule->copy();
    EXPECT_EQ(copy->delegate(), resource.get());
    EXPECT_EQ(copy->standardHoursString(), schedule->standardHoursString());
    EXPECT_NE(copy->normalScheduleForDayOfTheWeek(1), schedule->normalScheduleForDayOfTheWeek(1));
    auto copiedEvent = copy->overtimeCalendar()->events().at(0);
    EXPECT_NE(copiedEvent->repetition(), event->repetition());
    EXPECT_EQ(copy->overtimeCalendar()->internalChangeString(), schedule->overtimeCalendar()->internalChangeString());
    EXPECT_EQ(copy->changeCount(), 1u);

    // The delegate is held weakly.
    resource.reset();
    EXPECT_EQ(schedule->delegate(), nullptr);
}

// The archive form of a schedule: its property list and the XML of its
// calendars.
std::string archiveForm(ZKSchedule& schedule)
{
    Data plist = propertyListData(Value(schedule.archiveDictionary()), PropertyListFormat::XML);
    VFXMLDocument document("calendars");
    for (const auto& calendar : schedule.calendars()) {
        document.pushElement("calendar");
        calendar->writeContentsXML(document, nullptr, nullptr);
        document.popElement();
    }
    std::string start = schedule.customStartOfSchedule() ? std::to_string(schedule.customStartOfSchedule()->dayNumber()) : "-";
    return std::string(plist.begin(), plist.end()) + document.xmlString() + start;
}

TEST(Schedule, EveryEditUndoneRestoresTheArchiveForm)
{
    using Edit = std::function<void(ZKSchedule&)>;
    auto eventOn = [](int64_t day, double start, double end) {
        auto event = make<ZKCalendarEvent>();
        event->setStart(make<ZKDateTime>(day, start));
        event->setEnd(make<ZKDateTime>(day, end));
        return event;
    };
    struct Case {
        const char* name;
        Edit edit;
    };
    const Case cases[] = {
        {"add hours", [](ZKSchedule& s) { s.addHoursBetweenStart(61200, 64800, 2); }},
        {"remove hours", [](ZKSchedule& s) { s.removeHoursBetweenStart(36000, 39600, 1); }},
        {"standard hours text", [](ZKSchedule& s) { s.setStandardHoursString(";0,60;-;;-;5,6;-"); }},
        {"discard own days", [](ZKSchedule& s) { s.discardCustomDaysOfTheWeek(); }},
        {"custom start", [](ZKSchedule& s) { s.setCustomStartOfSchedule(make<ZKDateTime>(77, 0.0)); }},
        {"add time off", [&](ZKSchedule& s) { s.timeOffCalendar()->addEvent(eventOn(40, 0, 3600)); }},
        {"remove time off", [](ZKSchedule& s) { s.timeOffCalendar()->removeEvent(s.timeOffCalendar()->events()[0]); }},
        {"move an event", [](ZKSchedule& s) { s.timeOffCalendar()->events()[1]->setStart(make<ZKDateTime>(9, 0.0)); }},
        {"retitle an event", [](ZKSchedule& s) { s.timeOffCalendar()->events()[1]->setTitle("Moved"); }},
        {"subtract overtime", [&](ZKSchedule& s) {
             auto overtime = eventOn(10, 32400, 36000);
             s.overtimeCalendar()->addEvent(overtime);
             s.timeOffCalendar()->subtractEvent(overtime);
         }},
        {"change text", [](ZKSchedule& s) {
             s.overtimeCalendar()->setInternalChangeString(s.timeOffCalendar()->internalChangeString());
         }},
    };
    for (const auto& c : cases) {
        auto resource = make<FakeResource>();
        auto schedule = make<ZKSchedule>();
        schedule->setStandardHoursString("-;28800,43200;-;-;-;-;3600,7200");
        auto timeOff = schedule->timeOffCalendar();
        timeOff->addEvent(eventOn(10, 28800, 61200));
        timeOff->addEvent(eventOn(12, 30000, 40000));
        schedule->overtimeCalendar();
        schedule->setDelegate(resource.get());
        const std::string before = archiveForm(*schedule);

        resource->undoManager->beginUndoGrouping();
        schedule->beginScheduleChanges();
        c.edit(*schedule);
        schedule->finishedScheduleChanges();
        resource->undoManager->endUndoGrouping();
        const std::string after = archiveForm(*schedule);
        EXPECT_NE(after, before) << c.name;

        resource->undoManager->undo();
        EXPECT_EQ(archiveForm(*schedule), before) << c.name;
        resource->undoManager->redo();
        EXPECT_EQ(archiveForm(*schedule), after) << c.name;
    }
}

TEST(Schedule, ArchiveRoundTripAndOlderForm)
{
    auto schedule = make<ZKSchedule>();
    schedule->setStandardHoursString("-;28800,43200;-;-;-;-;");
    auto loaded = make<ZKSchedule>();
    loaded->loadFromArchive(schedule->archiveDictionary());
    EXPECT_EQ(loaded->standardHoursString(), "-;28800,43200;-;-;-;-;");
    EXPECT_TRUE(loaded->normalScheduleForDayOfTheWeek(1)->isNormalDay());
    EXPECT_EQ(loaded->changeCount(), 1u);

    ValueArray standard;
    for (int weekday = 0; weekday < 7; ++weekday)
        standard.emplace_back(ZKSchedule::standardWorkHours()->normalScheduleForDayOfTheWeek(weekday)->archiveDictionary());
    auto older = make<ZKSchedule>();
    older->loadFromArchive({{"standard", Value(standard)}});
    EXPECT_EQ(older->standardHoursString(), ZKSchedule::standardWorkHours()->standardHoursString());
    EXPECT_EQ(older->normalScheduleForDayOfTheWeek(6)->dayOfTheWeek(), 6);
}

TEST(Schedule, WeekDescriptionsAndEvents)
{
    auto standard = ZKSchedule::standardWorkHours();
    const std::string thin = "\u2009\u2009";
    EXPECT_EQ(standard->shortLocalizedWorkHoursDescription(), "M\u2013F" + thin + " 8\u201312; 1\u2013 5" + thin);
    auto odd = make<ZKSchedule>();
    odd->setStandardHoursString(";28800,43200;28800,43200;-;28800,43200;-;");
    // Monday, Tuesday and Thursday share hours, as do Wednesday and Friday.
    EXPECT_EQ(odd->shortLocalizedWorkHoursDescription(),
              "MTT" + thin + " 8\u201312" + thin + "WF" + thin + " 8\u201312; 1\u2013 5" + thin);

    auto events = standard->normalWeekEventsBeginningOnDayNumber(700);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->start()->dayNumber(), 701);
    EXPECT_EQ(events[0]->start()->timeOfDay(), 46800);
    EXPECT_EQ(events[0]->end()->dayNumber(), 705);
    EXPECT_EQ(events[0]->end()->timeOfDay(), 61200);
    EXPECT_EQ(events[1]->start()->timeOfDay(), 28800);
    EXPECT_EQ(events[1]->end()->dayNumber(), 705);
    EXPECT_EQ(events[1]->end()->timeOfDay(), 43200);
}

TEST(Schedule, ExceptionlessScheduleShowsAnotherWeek)
{
    auto shown = make<ZKSchedule>();
    auto view = make<ZKExceptionlessSchedule>();
    view->setInheritedSchedule(shown);
    EXPECT_TRUE(view->timeSpansForDayOfWeek(0).empty());
    view->setIncludeOffDays(true);
    EXPECT_EQ(view->timeSpansForDayOfWeek(0), spans(*shown, 1));
    EXPECT_EQ(view->timeSpansForDayOfWeek(6), spans(*shown, 1));
    EXPECT_TRUE(view->hasCustomScheduleForDayOfTheWeek(3));
    shown->setStandardHoursString("-;-;-;-;-;-;-");
    EXPECT_EQ(view->changeCount(), shown->changeCount());
    EXPECT_TRUE(make<ZKExceptionlessSchedule>()->timeSpansForDayOfWeek(1).empty());
}

TEST(Schedule, RealDaysAndHavingNoWork)
{
    auto schedule = make<ZKSchedule>();
    EXPECT_FALSE(schedule->hasNoWork());
    schedule->beginScheduleChanges();
    auto overtime = make<ZKCalendarEvent>();
    overtime->setStart(make<ZKDateTime>(0, 64800.0));
    overtime->setEnd(make<ZKDateTime>(0, 72000.0));
    schedule->overtimeCalendar()->addEvent(overtime);
    schedule->finishedScheduleChanges();
    EXPECT_EQ(schedule->timeSpansForDayNumber(0), (std::vector<double>{28800, 43200, 46800, 61200, 64800, 72000}));
    EXPECT_EQ(schedule->endTimeForDayNumber(0), 72000);
    EXPECT_TRUE(schedule->isDateExceptionalDate(ZKDateTime(0, 0.0)));
    EXPECT_FALSE(schedule->isDateWorkingDate(ZKDateTime(-1, 0.0)));

    schedule->setCustomStartOfSchedule(make<ZKDateTime>(10, 0.0));
    schedule->setCustomEndOfSchedule(make<ZKDateTime>(10, 0.0));
    EXPECT_TRUE(schedule->hasNoWork());

    auto idle = make<ZKSchedule>();
    idle->setStandardHoursString(";;;;;;");
    EXPECT_TRUE(idle->hasNoWork());
}

TEST(Schedule, GranularityNames)
{
    EXPECT_EQ(ZKSchedule::localizedNameForGranularity(0), "Exact");
    EXPECT_EQ(ZKSchedule::localizedNameForGranularity(2), "Days");
    EXPECT_EQ(ZKSchedule::localizedNameForGranularity(9), "");
}

} // namespace
} // namespace zk
