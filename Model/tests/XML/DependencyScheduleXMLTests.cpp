#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/WorkTime/ElapsedDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

using namespace zk;
using zk::test::PlanTest;

namespace {

// The element's text as written, without the XML declaration.
std::string elementText(const Ref<VFXMLDocument>& document)
{
    std::string text = document->xmlString();
    return text.substr(text.find('\n') + 1);
}

Ref<VFXMLDocument> reparse(const Ref<VFXMLDocument>& written)
{
    Error error;
    Ref<VFXMLDocument> read = VFXMLDocument::withString(written->xmlString(), &error);
    EXPECT_TRUE(read) << error.localizedDescription;
    return read;
}

Ref<VFXMLDocument> parseScheduleXML(const std::string& xml)
{
    Error error;
    Ref<VFXMLDocument> read = VFXMLDocument::withString(xml, &error);
    EXPECT_TRUE(read) << error.localizedDescription;
    return read;
}

Ref<VFXMLDocument> written(const ZKDependency& dependency)
{
    Ref<VFXMLDocument> document = make<VFXMLDocument>(ZKDependency::xmlElementName());
    EXPECT_TRUE(dependency.writeContentsXML(*document, nullptr, nullptr));
    return document;
}

Ref<VFXMLDocument> written(ZKSchedule& schedule)
{
    Ref<VFXMLDocument> document = make<VFXMLDocument>(ZKSchedule::xmlElementName());
    EXPECT_TRUE(schedule.writeContentsXML(*document, nullptr, nullptr));
    return document;
}

class DependencyXMLTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            pre = addTask(ZKTask::StandardTask);
            post = addTask(ZKTask::StandardTask);
            other = addTask(ZKTask::StandardTask);
            pre->setEffort(16 * 3600);
            post->setEffort(8 * 3600);
            other->setEffort(8 * 3600);
        });
        settle();
    }

    // Reads the element into a fresh finish-to-start link from `pre` to
    // `into`, as the task reader makes it.
    Ref<ZKDependency> readInto(const Ref<VFXMLDocument>& document, const Ref<ZKTask>& into, bool* ok = nullptr,
                               Error* error = nullptr)
    {
        Ref<ZKDependency> fresh = ZKDependency::ghostDependencyWithPrerequisite(pre, into);
        VFXMLCursor cursor = document->cursor();
        bool read = fresh->readContentsXML(cursor, nullptr, error);
        if (ok)
            *ok = read;
        return fresh;
    }

    std::string ref() const { return "t" + std::to_string(pre->objectId()); }

    Ref<ZKTask> pre, post, other;
};

} // namespace

TEST_F(DependencyXMLTest, KindsAndLeadsRoundTripWithTheSameBytes)
{
    struct Case {
        const char* name;
        int32_t kind;
        std::function<void(ZKDependency&)> lead;
        std::string expected; // with $ for the idref
    } cases[] = {
        {"finish to start, no lead", ZKDependency::FinishToStart, [](ZKDependency&) {},
         R"(<prerequisite-task idref="$"/>)"},
        {"start to start 25 %", ZKDependency::StartToStart, [](ZKDependency& d) { d.setLeadTimePercentage(25); },
         R"(<prerequisite-task idref="$" kind="SS">)" "\n  "
         R"(<lead-time is-percentage="true">0.25</lead-time>)" "\n</prerequisite-task>"},
        {"one working day", ZKDependency::FinishToStart,
         [](ZKDependency& d) { d.setLeadTimeDuration(ZKDuration::withWork(28800)); },
         R"(<prerequisite-task idref="$">)" "\n  "
         R"(<lead-time is-percentage="false">28800</lead-time>)" "\n</prerequisite-task>"},
        {"finish to finish overlap", ZKDependency::FinishToFinish,
         [](ZKDependency& d) { d.setLeadTimeDuration(ZKDuration::withWork(-3600)); },
         R"(<prerequisite-task idref="$" kind="FF">)" "\n  "
         R"(<lead-time is-percentage="false">-3600</lead-time>)" "\n</prerequisite-task>"},
        {"start to finish", ZKDependency::StartToFinish, [](ZKDependency&) {},
         R"(<prerequisite-task idref="$" kind="SF"/>)"},
    };
    for (const Case& c : cases) {
        Ref<ZKDependency> link = ZKDependency::ghostDependencyWithPrerequisite(pre, post, c.kind);
        c.lead(*link);
        Ref<VFXMLDocument> first = written(*link);
        std::string expected = c.expected;
        expected.replace(expected.find('$'), 1, ref());
        EXPECT_EQ(elementText(first), expected + "\n") << c.name;

        Ref<ZKDependency> back = readInto(reparse(first), other);
        EXPECT_EQ(back->dependencyKind(), c.kind) << c.name;
        EXPECT_EQ(back->leadTimeIsPercentage(), link->leadTimeIsPercentage()) << c.name;
        EXPECT_EQ(back->leadTimeString(), link->leadTimeString()) << c.name;
        EXPECT_EQ(written(*back)->xmlString(), first->xmlString()) << c.name;
    }
}

TEST_F(DependencyXMLTest, ElapsedLeadCarriesItsArchiveTextAndTheWorkingSecondsItCovers)
{
    Ref<ZKDependency> link;
    edit([&] {
        link = ZKDependency::dependencyWithPrerequisite(pre, post);
        link->setLeadTimeDuration(make<ZKDuration>(Duration(ElapsedDuration{0, 0, 0, 1, 0, 0, 0})));
    });
    settle();
    Ref<VFXMLDocument> first = written(*link);
    Ref<VFXMLElement> lead = first->rootElement()->firstChildNamed("lead-time");
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->attributeNamed("elapsed"), link->leadTimeDuration()->archiveString());
    // A calendar day after the prerequisite's end covers a working day or
    // none (a weekend); never more.
    double seconds = std::stod(VFCharacterDataFromElement(lead));
    EXPECT_GE(seconds, 0);
    EXPECT_LE(seconds, 28800);

    Ref<ZKDependency> back = readInto(reparse(first), other);
    ASSERT_TRUE(back->leadTimeDuration());
    EXPECT_TRUE(back->leadTimeDuration()->usesElapsedTime());
    EXPECT_EQ(back->leadTimeDuration()->archiveString(), link->leadTimeDuration()->archiveString());
}

TEST_F(DependencyXMLTest, ExtendedFormAddsTheImposedDateWhichReadingPassesOver)
{
    Ref<ZKDependency> link;
    edit([&] {
        link = ZKDependency::dependencyWithPrerequisite(pre, post);
        link->setLeadTimeDuration(ZKDuration::withWork(3600));
    });
    settle();
    Ref<VFXMLDocument> plain = written(*link);
    project->setWriteExtendedXML(true);
    Ref<VFXMLDocument> extended = written(*link);
    project->setWriteExtendedXML(false);
    Ref<VFXMLElement> ends = extended->rootElement()->firstChildNamed("lead-time-ends-date");
    ASSERT_TRUE(ends);
    ASSERT_TRUE(link->dateConstraint());
    EXPECT_EQ(VFCharacterDataFromElement(ends), xmlString(link->dateConstraint()->nsDate()));

    Ref<ZKDependency> back = readInto(reparse(extended), other);
    EXPECT_EQ(written(*back)->xmlString(), plain->xmlString());
}

TEST_F(DependencyXMLTest, ReadingRefusesWhatMustNotExistAndToleratesOddValues)
{
    bool ok = true;
    Error error;
    readInto(parseScheduleXML(R"(<prerequisite-task idref="t1"><is-resource-dependency/></prerequisite-task>)"), post, &ok,
             &error);
    EXPECT_FALSE(ok) << "a resource dependency is refused";
    EXPECT_FALSE(error.localizedDescription.empty());

    Ref<ZKDependency> unknown = readInto(parseScheduleXML(R"(<prerequisite-task idref="t1" kind="XX"/>)"), post, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(unknown->dependencyKind(), ZKDependency::FinishToStart);

    struct LeadCase {
        const char* leadElement;
        std::string expectedLead;
    } leads[] = {
        {R"(<lead-time is-percentage="false"/>)", ""},
        {R"(<lead-time is-percentage="1">0.5</lead-time>)", "50%"},
        {R"(<lead-time is-percentage="false">nan</lead-time>)", ""},
        {R"(<lead-time is-percentage="false">1e300</lead-time>)", ""},
        {R"(<lead-time is-percentage="true">1e300</lead-time>)", ""},
        {R"(<lead-time is-percentage="false" elapsed="not a span">3600</lead-time>)", ""},
    };
    std::string noLead = ZKDependency::ghostDependencyWithPrerequisite(pre, post)->leadTimeString();
    Ref<ZKDependency> half = ZKDependency::ghostDependencyWithPrerequisite(pre, post);
    half->setLeadTimePercentage(50);
    for (const LeadCase& c : leads) {
        Ref<ZKDependency> read =
            readInto(parseScheduleXML(std::string("<prerequisite-task>") + c.leadElement + "</prerequisite-task>"), post, &ok);
        EXPECT_TRUE(ok) << c.leadElement;
        EXPECT_EQ(read->leadTimeString(), c.expectedLead.empty() ? noLead : half->leadTimeString()) << c.leadElement;
    }
}

TEST_F(DependencyXMLTest, EndAlignedPrerequisiteOfAGroupIsDroppedWithAnIssue)
{
    Ref<ZKTask> group;
    edit([&] {
        group = addTask(ZKTask::Group);
        addTask(ZKTask::StandardTask, group)->setEffort(3600);
    });
    settle();
    bool ok = true;
    readInto(parseScheduleXML(R"(<prerequisite-task idref="t1" kind="FF"/>)"), group, &ok);
    EXPECT_FALSE(ok);
    bool found = false;
    for (const auto& issue : group->issues())
        found = found || issue->shortDescription() == "Unsupported prerequisite removed";
    EXPECT_TRUE(found);

    readInto(parseScheduleXML(R"(<prerequisite-task idref="t1" kind="SS"/>)"), group, &ok);
    EXPECT_TRUE(ok) << "start-aligned kinds stay allowed on groups";
}

// ---------------------------------------------------------------- schedules

class ScheduleXMLTest : public PlanTest {};

TEST_F(ScheduleXMLTest, StandardWeekWritesNothing)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    EXPECT_EQ(elementText(written(*schedule)), "<schedule/>\n");
}

TEST_F(ScheduleXMLTest, CustomDaysBoundsAndCalendarsRoundTripWithTheSameBytes)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    schedule->beginScheduleChanges();
    schedule->removeHoursBetweenStart(0, 86400, 6);
    schedule->removeHoursBetweenStart(0, 86400, 1);
    schedule->addHoursBetweenStart(28800, 43200, 1);
    schedule->addHoursBetweenStart(46800, 61200, 1);
    schedule->finishedScheduleChanges();
    schedule->setCustomStartOfSchedule(make<ZKDateTime>(SystemDate(86400)));
    schedule->setCustomEndOfSchedule(make<ZKDateTime>(SystemDate(86400 * 30)));
    Ref<ZKCalendar> calendar = make<ZKCalendar>(schedule.get());
    calendar->setName("Holidays");
    schedule->addCalendar(calendar);

    Ref<VFXMLDocument> first = written(*schedule);
    EXPECT_EQ(elementText(first),
              "<schedule>\n"
              "  <schedule-day day-of-week=\"monday\">\n"
              "    <time-span start-time=\"28800\" end-time=\"43200\"/>\n"
              "    <time-span start-time=\"46800\" end-time=\"61200\"/>\n"
              "  </schedule-day>\n"
              "  <schedule-day day-of-week=\"saturday\"/>\n"
              "  <schedule-start>2001-01-02T00:00:00Z</schedule-start>\n"
              "  <schedule-end>2001-01-31T00:00:00Z</schedule-end>\n"
              "  <calendar name=\"Holidays\" editable=\"no\" overtime=\"no\"/>\n"
              "</schedule>\n");

    Ref<ZKSchedule> back = make<ZKSchedule>();
    VFXMLCursor cursor = reparse(first)->cursor();
    Error error;
    ASSERT_TRUE(back->readContentsXML(cursor, nullptr, &error)) << error.localizedDescription;
    EXPECT_TRUE(back->hasCustomScheduleForDayOfTheWeek(6));
    EXPECT_TRUE(back->timeSpansForDayOfWeek(6).empty()) << "Saturday reads back as a day off";
    EXPECT_EQ(back->timeSpansForDayOfWeek(1), (std::vector<double>{28800, 43200, 46800, 61200}));
    EXPECT_FALSE(back->hasCustomScheduleForDayOfTheWeek(2));
    EXPECT_EQ(written(*back)->xmlString(), first->xmlString());
}

// A day of no known name, or a span outside its day, is left out with a
// warning naming the element and its line; the rest of the schedule loads.
TEST_F(ScheduleXMLTest, OutOfRangeDaysAndSpansAreSkippedWithAWarningAndTheRestLoads)
{
    const struct {
        const char* xml;
        const char* warning;
    } bad[] = {
        {R"(<schedule><schedule-day day-of-week="funday"/>)", "line 1: skipped <schedule-day> of the unknown day"},
        {R"(<schedule><schedule-day/>)", "unknown day of the week \"\""},
        {R"(<schedule><schedule-day day-of-week="monday"><time-span start-time="-1" end-time="3600"/></schedule-day>)",
         "skipped <time-span> of monday: it runs from -1 to 3600 seconds"},
        {R"(<schedule><schedule-day day-of-week="monday">
<time-span start-time="90000" end-time="-5"/></schedule-day>)",
         "line 2: skipped <time-span> of monday: it runs from 90000 to -5 seconds"},
        {R"(<schedule><schedule-day day-of-week="monday"><time-span start-time="7200" end-time="3600"/></schedule-day>)",
         "from 7200 to 3600"},
        {R"(<schedule><schedule-day day-of-week="monday"><time-span start-time="nan" end-time="3600"/></schedule-day>)",
         "from nan to 3600"},
    };
    for (const auto& c : bad) {
        // Tuesday, after the bad element, still loads.
        const std::string xml = std::string(c.xml) +
                                R"(<schedule-day day-of-week="tuesday"><time-span start-time="3600" end-time="7200"/>)"
                                R"(</schedule-day></schedule>)";
        Ref<ZKSchedule> schedule = make<ZKSchedule>();
        VFXMLCursor cursor = parseScheduleXML(xml)->cursor();
        ScopedLogCapture log;
        Error error;
        EXPECT_TRUE(schedule->readContentsXML(cursor, nullptr, &error)) << xml;
        EXPECT_TRUE(log.contains(c.warning)) << xml;
        EXPECT_TRUE(schedule->hasCustomScheduleForDayOfTheWeek(2)) << xml;
        EXPECT_EQ(schedule->timeSpansForDayOfWeek(2), (std::vector<double>{3600, 7200})) << xml;
    }
}

TEST_F(ScheduleXMLTest, ResourceScheduleInExtendedFormReadsAsThePlainForm)
{
    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(ZKResourceType::StaffRank);
        resource->schedule()->removeHoursBetweenStart(0, 86400, 3);
    });
    settle();
    Ref<VFXMLDocument> plain = written(*resource->schedule());
    project->setWriteExtendedXML(true);
    Ref<VFXMLDocument> extended = written(*resource->schedule());
    project->setWriteExtendedXML(false);

    std::string text = extended->xmlString();
    EXPECT_NE(text.find("<!--Flattened schedule, net of all inheritance. This will be ignored when reading the "
                        "file-->"),
              std::string::npos);
    size_t flattened = 0;
    for (const VFXMLChild& child : extended->rootElement()->children())
        flattened += child.isElement() && child.element()->name() == "flattened-schedule-day";
    EXPECT_EQ(flattened, 7u) << "seven weekdays and no exceptional days";

    Ref<ZKSchedule> back = make<ZKSchedule>();
    VFXMLCursor cursor = reparse(extended)->cursor();
    ASSERT_TRUE(back->readContentsXML(cursor, nullptr, nullptr));
    EXPECT_EQ(written(*back)->xmlString(), plain->xmlString());
}
