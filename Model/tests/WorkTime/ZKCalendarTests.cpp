#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <string>
#include <tuple>
#include <vector>

namespace zk {
namespace {

// (start day, start time, end day, end time)
using Band = std::tuple<int64_t, double, int64_t, double>;

Ref<ZKCalendarEvent> eventWith(const Band& band, ZKCalendar* calendar = nullptr)
{
    auto event = make<ZKCalendarEvent>(calendar);
    event->setStart(make<ZKDateTime>(std::get<0>(band), std::get<1>(band)));
    event->setEnd(make<ZKDateTime>(std::get<2>(band), std::get<3>(band)));
    return event;
}

Band bandOf(const ZKCalendarEvent& event)
{
    return {event.start()->dayNumber(), event.start()->timeOfDay(), event.end()->dayNumber(), event.end()->timeOfDay()};
}

std::vector<Band> sortedBands(const std::vector<Ref<ZKCalendarEvent>>& events)
{
    std::vector<Band> bands;
    for (const auto& event : events)
        bands.push_back(bandOf(*event));
    std::sort(bands.begin(), bands.end());
    return bands;
}

class UndoDelegate : public Object, public ZKScheduleDelegate {
public:
    UndoDelegate() { undoManager->setGroupsByEvent(false); }
    UndoManager* undoManagerForSchedule(ZKSchedule*) override { return undoManager.get(); }
    void scheduleWillChange() override {}
    void scheduleDidChange() override {}
    unsigned scheduleGranularity() override { return 0; }
    std::vector<Ref<ZKSchedule>> childSchedules() override { return {}; }
    Ref<ZKDateTime> scenarioStartDate() override { return make<ZKDateTime>(0, 0.0); }

    Ref<UndoManager> undoManager = make<UndoManager>();
};

class ZoneScope {
public:
    explicit ZoneScope(const char* zone) { EXPECT_TRUE(Calendar::setCachedCalendarTimeZone(zone)); }
    ~ZoneScope() { Calendar::setCachedCalendarTimeZone("UTC"); }
};

TEST(Calendar, SubtractingAnEventLeavesTheRestOfEachBand)
{
    struct Case {
        const char* name;
        Band other;
        Band subtracted;
        std::vector<Band> expected;  // every event but the subtracted one
    };
    const Case cases[] = {
        {"midday taken out", {10, 32400, 12, 61200}, {10, 43200, 12, 46800},
         {{10, 32400, 12, 43200}, {10, 46800, 12, 61200}}},
        {"middle day taken out", {10, 32400, 12, 61200}, {11, 32400, 11, 61200},
         {{10, 32400, 10, 61200}, {12, 32400, 12, 61200}}},
        {"covering band removes", {10, 32400, 12, 61200}, {9, 28800, 13, 64800}, {}},
        {"morning cut", {10, 32400, 10, 61200}, {10, 28800, 10, 43200}, {{10, 43200, 10, 61200}}},
        {"evening cut", {10, 32400, 10, 61200}, {10, 50400, 10, 72000}, {{10, 32400, 10, 50400}}},
        {"disjoint days", {10, 32400, 12, 61200}, {14, 32400, 15, 61200}, {{10, 32400, 12, 61200}}},
        {"touching band", {10, 32400, 12, 61200}, {10, 61200, 12, 72000}, {{10, 32400, 12, 61200}}},
    };
    for (const auto& c : cases) {
        auto schedule = make<ZKSchedule>();
        auto calendar = schedule->timeOffCalendar();
        calendar->addEvent(eventWith(c.other));
        auto subtracted = eventWith(c.subtracted);
        calendar->addEvent(subtracted);
        calendar->subtractEvent(subtracted);
        std::vector<Ref<ZKCalendarEvent>> rest;
        for (const auto& event : calendar->events())
            if (event != subtracted)
                rest.push_back(event);
        EXPECT_EQ(sortedBands(rest), c.expected) << c.name;
    }
}

TEST(Calendar, ExpandingEventsForARange)
{
    auto schedule = make<ZKSchedule>();
    auto calendar = schedule->timeOffCalendar();
    auto daily = eventWith({100, 32400, 100, 61200});
    daily->setRepetition(make<VCDCalRepetition>("FREQ=DAILY"));
    calendar->addEvent(daily);
    std::vector<Ref<ZKCalendarEvent>> occurrences;
    calendar->addEventsAfterStart(make<ZKDateTime>(100, 0.0), make<ZKDateTime>(107, 0.0), occurrences);
    ASSERT_EQ(occurrences.size(), 7u);
    for (int64_t i = 0; i < 7; ++i)
        EXPECT_EQ(bandOf(*occurrences[size_t(i)]), Band(100 + i, 32400, 100 + i, 61200));
    EXPECT_EQ(occurrences[0]->calendar(), calendar);
    EXPECT_FALSE(calendar->generatingRepetitionEvents());

    // An event ending at 0:00 ends at 0:00 of the day after each occurrence.
    auto night = make<ZKCalendar>(schedule.get());
    auto lateShift = eventWith({100, 72000, 101, 0});
    lateShift->setRepetition(make<VCDCalRepetition>("FREQ=DAILY;COUNT=2"));
    night->addEvent(lateShift);
    occurrences.clear();
    night->addEventsAfterStart(make<ZKDateTime>(90, 0.0), make<ZKDateTime>(200, 0.0), occurrences);
    EXPECT_EQ(sortedBands(occurrences), (std::vector<Band>{{100, 72000, 101, 0}, {101, 72000, 102, 0}}));

    // A single event is added when it overlaps the range, also at its ends.
    auto single = eventWith({50, 32400, 52, 61200});
    for (auto [from, to, added] : {std::tuple{52, 60, true}, std::tuple{40, 50, true}, std::tuple{53, 60, false}}) {
        occurrences.clear();
        single->addEventsAfterStart(make<ZKDateTime>(from, 61200.0), make<ZKDateTime>(to, 32400.0), occurrences);
        EXPECT_EQ(occurrences.size(), added ? 1u : 0u) << from << "-" << to;
    }
}

// Days (0 = 1 January 2001) on which libical itself puts the instances of a
// rule counted from a floating local start, within [firstDay, lastDay).
std::vector<int64_t> libicalDays(const char* rule, int year, int month, int day, int hour, int64_t firstDay, int64_t lastDay)
{
    icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule);
    icaltimetype start = icaltime_null_time();
    start.year = year;
    start.month = month;
    start.day = day;
    start.hour = hour;
    icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, start);
    std::vector<int64_t> days;
    for (icaltimetype t = icalrecur_iterator_next(iterator); !icaltime_is_null_time(t); t = icalrecur_iterator_next(iterator)) {
        int64_t d = Calendar::daysFromCivil(t.year, t.month, t.day);
        if (d >= lastDay)
            break;
        if (d >= firstDay)
            days.push_back(d);
    }
    icalrecur_iterator_free(iterator);
    return days;
}

TEST(Calendar, RepetitionsExpandToTheDaysLibicalGives)
{
    struct Case {
        const char* zone;
        const char* rule;
    };
    const Case cases[] = {
        {"UTC", "FREQ=DAILY"},
        {"UTC", "FREQ=WEEKLY;BYDAY=MO,WE,FR"},
        {"UTC", "FREQ=MONTHLY;BYMONTHDAY=31"},
        {"UTC", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;COUNT=5"},
        {"UTC", "FREQ=DAILY;UNTIL=20240320T235959"},
        {"America/New_York", "FREQ=DAILY;INTERVAL=3"},
        {"America/New_York", "FREQ=WEEKLY;BYDAY=SU,SA"},
        {"Europe/Berlin", "FREQ=MONTHLY;BYDAY=-1SU"},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.zone);
        // From 1 February 2024 9:00 local, across the March clock changes.
        const int64_t startDay = Calendar::daysFromCivil(2024, 2, 1);
        const int64_t endDay = Calendar::daysFromCivil(2024, 12, 1);
        auto schedule = make<ZKSchedule>();
        auto calendar = schedule->timeOffCalendar();
        auto event = eventWith({startDay, 32400, startDay, 61200});
        event->setRepetition(make<VCDCalRepetition>(c.rule));
        calendar->addEvent(event);
        std::vector<Ref<ZKCalendarEvent>> occurrences;
        calendar->addEventsAfterStart(make<ZKDateTime>(startDay + 20, 0.0), make<ZKDateTime>(endDay, 0.0), occurrences);
        std::vector<int64_t> days;
        for (const auto& occurrence : occurrences) {
            days.push_back(occurrence->start()->dayNumber());
            EXPECT_EQ(occurrence->start()->timeOfDay(), 32400) << c.rule;
        }
        EXPECT_EQ(days, libicalDays(c.rule, 2024, 2, 1, 9, startDay + 20, endDay)) << c.zone << " " << c.rule;
        EXPECT_FALSE(days.empty()) << c.rule;
    }
}

TEST(Calendar, RepetitionFollowsTheEventAndIsNotShared)
{
    auto event = eventWith({100, 32400, 100, 61200});
    event->setRepetition(make<VCDCalRepetition>("FREQ=DAILY"));
    EXPECT_EQ(event->repetition()->startDate(), event->start()->nsDate());
    auto copy = event->copy();
    ASSERT_TRUE(copy->repetition());
    EXPECT_NE(copy->repetition(), event->repetition());
    copy->setStart(make<ZKDateTime>(200, 32400.0));
    EXPECT_EQ(copy->repetition()->startDate(), copy->start()->nsDate());
    EXPECT_EQ(event->repetition()->startDate(), event->start()->nsDate());

    // Events made from change texts count from their own start too.
    auto fromText = make<ZKCalendarEvent>();
    fromText->setChangeDictionary(event->changeDictionary());
    ASSERT_TRUE(fromText->repetition());
    EXPECT_EQ(fromText->repetition()->startDate(), make<ZKDateTime>(100, 32400.0)->nsDate());
    EXPECT_EQ(fromText->changeDictionary(), event->changeDictionary());
}

TEST(Calendar, ChangeTexts)
{
    auto schedule = make<ZKSchedule>();
    auto empty = make<ZKCalendar>(schedule.get());
    EXPECT_EQ(empty->internalChangeString(),
              base64EncodedString(propertyListData(Value(ValueArray{}), PropertyListFormat::Binary)));

    auto source = make<ZKCalendar>(schedule.get());
    auto titled = eventWith({5, 32400, 6, 43200});
    titled->setTitle("Holiday");
    source->addEvent(titled);
    auto repeating = eventWith({8, 0, 9, 0});
    repeating->setRepetition(make<VCDCalRepetition>("FREQ=WEEKLY;COUNT=3"));
    source->addEvent(repeating);

    auto target = make<ZKCalendar>(schedule.get());
    target->setInternalChangeString(source->internalChangeString());
    ASSERT_EQ(target->events().size(), 2u);
    EXPECT_EQ(target->events()[0]->title(), "Holiday");
    EXPECT_EQ(bandOf(*target->events()[1]), Band(8, 0, 9, 0));
    EXPECT_EQ(target->events()[1]->repetition()->rrule(), "FREQ=WEEKLY;COUNT=3");
    EXPECT_EQ(target->events()[0]->calendar(), target);
    EXPECT_EQ(target->internalChangeString(), source->internalChangeString());

    // Garbage leaves the calendar as it was; the empty list empties it.
    for (const char* garbage : {"not base64!", "AAAA", ""})
        target->setInternalChangeString(garbage);
    EXPECT_EQ(target->events().size(), 2u);
    target->setInternalChangeString(empty->internalChangeString());
    EXPECT_TRUE(target->events().empty());

    // Day numbers beyond the model's range are kept inside it.
    auto wild = make<ZKCalendarEvent>();
    wild->setChangeDictionary({{"sd", Value(-5000000000LL)}, {"ed", Value(5000000000LL)}, {"st", Value(1.0)}, {"et", Value(2.0)}});
    EXPECT_EQ(wild->start()->dayNumber(), -730000);
    EXPECT_EQ(wild->end()->dayNumber(), 730000);
}

Ref<VFXMLDocument> parse(const std::string& xml)
{
    Error error;
    auto document = VFXMLDocument::withString(xml, &error);
    EXPECT_TRUE(document) << error.description();
    return document;
}

TEST(Calendar, EventXML)
{
    // Day numbers win over the date-time texts.
    auto document = parse("<event start=\"2010-01-01T00:00:00Z\" end=\"2010-01-02T00:00:00Z\" sd=\"100\" st=\"32400\""
                          " ed=\"100\" et=\"61200\" rrule=\"FREQ=DAILY;COUNT=2\">Dentist</event>");
    VFXMLCursor cursor(document);
    auto event = make<ZKCalendarEvent>();
    Error error;
    ASSERT_TRUE(event->readContentsXML(cursor, nullptr, &error)) << error.description();
    EXPECT_EQ(bandOf(*event), Band(100, 32400, 100, 61200));
    EXPECT_EQ(event->title(), "Dentist");
    EXPECT_EQ(event->repetition()->startDate(), event->start()->nsDate());

    // Written and read back through a calendar.
    auto schedule = make<ZKSchedule>();
    auto calendar = make<ZKCalendar>(schedule.get());
    calendar->setName("Trips");
    calendar->setIsOvertime(true);
    calendar->addEvent(event);
    calendar->addEvent(eventWith({-3, 0.5f, 4, 86400}));
    VFXMLDocument written("calendar");
    ASSERT_TRUE(calendar->writeContentsXML(written, nullptr, &error));
    auto reread = parse(written.xmlString());
    VFXMLCursor rereadCursor(reread);
    auto copy = make<ZKCalendar>(schedule.get());
    ASSERT_TRUE(copy->readContentsXML(rereadCursor, nullptr, &error));
    EXPECT_EQ(copy->name(), "Trips");
    EXPECT_TRUE(copy->isOvertime());
    EXPECT_FALSE(copy->isEditable());
    EXPECT_EQ(copy->internalChangeString(), calendar->internalChangeString());

    struct Bad {
        const char* xml;
    };
    const Bad bad[] = {
        {"<event sd=\"1\" st=\"0\" ed=\"2\" et=\"0\" rrule=\"FREQ=NEVER\"/>"},
        {"<event sd=\"x\" st=\"0\" ed=\"2\" et=\"0\"/>"},
        {"<event sd=\"1\" st=\"0\" ed=\"99999999\" et=\"0\"/>"},
        {"<event start=\"yesterday\" end=\"2010-01-02T00:00:00Z\"/>"},
    };
    for (const auto& b : bad) {
        VFXMLCursor badCursor(parse(b.xml));
        Error badError;
        EXPECT_FALSE(make<ZKCalendarEvent>()->readContentsXML(badCursor, nullptr, &badError)) << b.xml;
        EXPECT_TRUE(badError.isSet()) << b.xml;
    }
}

TEST(Calendar, OlderEventForm)
{
    struct Case {
        const char* start;
        const char* end;
        Band expected;
    };
    // Day 100 is 11 April 2001.
    const Case cases[] = {
        {"2001-04-11T00:10:00Z", "2001-04-12T00:10:00Z", {100, 0, 101, 0}},
        {"2001-04-11T01:00:00Z", "2001-04-12T01:00:00Z", {101, 0, 102, 0}},
        {"2001-04-11T09:00:00Z", "2001-04-11T17:00:00Z", {100, 32400, 100, 61200}},
        {"2001-04-11T20:00:00Z", "2001-04-12T02:00:00Z", {100, 64800, 101, 0}},
        {"2001-04-11T10:00:00Z", "2001-04-12T22:00:00Z", {100, 36000, 101, 79200}},
        {"2001-04-11T23:00:00Z", "2001-04-12T22:00:00Z", {101, 3600, 102, 0}},
    };
    for (const auto& c : cases) {
        auto document = parse(std::string("<event start=\"") + c.start + "\" end=\"" + c.end + "\"/>");
        VFXMLCursor cursor(document);
        auto event = make<ZKCalendarEvent>();
        ASSERT_TRUE(event->readContentsXML(cursor, nullptr, nullptr)) << c.start;
        EXPECT_EQ(bandOf(*event), c.expected) << c.start << " " << c.end;
    }
}

TEST(Calendar, OnlyEditableCalendarsRecordUndo)
{
    auto delegate = make<UndoDelegate>();
    auto schedule = make<ZKSchedule>();
    schedule->setDelegate(delegate.get());
    auto subscribed = make<ZKCalendar>(schedule.get());
    schedule->addCalendar(subscribed);
    subscribed->addEvent(eventWith({1, 0, 1, 3600}));
    subscribed->events()[0]->setEnd(make<ZKDateTime>(1, 7200.0));
    EXPECT_FALSE(delegate->undoManager->canUndo());

    auto timeOff = schedule->timeOffCalendar();
    delegate->undoManager->beginUndoGrouping();
    auto event = eventWith({1, 0, 1, 3600});
    timeOff->addEvent(event);
    event->setEnd(make<ZKDateTime>(1, 7200.0));
    delegate->undoManager->endUndoGrouping();
    ASSERT_TRUE(delegate->undoManager->canUndo());
    delegate->undoManager->undo();
    EXPECT_TRUE(timeOff->events().empty());
    EXPECT_EQ(event->end()->timeOfDay(), 3600);
    delegate->undoManager->redo();
    ASSERT_EQ(timeOff->events().size(), 1u);
    EXPECT_EQ(timeOff->events()[0]->end()->timeOfDay(), 7200);
}

} // namespace
} // namespace zk
