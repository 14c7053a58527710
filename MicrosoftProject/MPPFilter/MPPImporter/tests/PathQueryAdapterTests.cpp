// The single-object readers and their path-query adapters: predicates,
// value texts, the not-ported answers and the path shapes that are
// programming errors. The collection paths run on one real MPP file of the
// shared reference data (skipped where that folder is absent).

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExceptionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimePeriodReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimephasedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWeekDayReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQTaskAdapter.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace zk {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHour = 3600LL * 1000 * 1000;

void expectNotPorted(const Error& error)
{
    EXPECT_EQ(error.domain, kZKMSPGeneralErrorDomain);
    EXPECT_EQ(error.code, 100);
}

void expectLogicError(const std::function<void()>& run, const std::string& message)
{
    try {
        run();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(SingleObjectPredicates, RecogniseTheirFormsFromTheFirstCharacter)
{
    struct Case {
        std::optional<std::string> text;
        std::optional<int32_t> uid;
    } cases[] = {
        { "UID=7", 7 },
        { "UID=12 and Name=\"x\"", 12 },
        { "UID=99999999999", 2147483647 },
        { " UID=7", std::nullopt },
        { "uid=7", std::nullopt },
        { "UID=", std::nullopt },
        { "Name=\"x\"", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        int32_t uid = -5;
        auto filter = HNMSPISingleObjectReaderBase::predicateWithString(c.text, &uid);
        EXPECT_EQ(filter.has_value(), c.uid.has_value());
        if (c.uid) {
            EXPECT_EQ(uid, *c.uid);
            EXPECT_TRUE((*filter)(HNMSPISingleObjectReaderBase(*c.uid, nullptr)));
            EXPECT_FALSE((*filter)(HNMSPISingleObjectReaderBase(*c.uid - 1, nullptr)));
        }
    }

    struct KindCase {
        const char* text;
        bool assignment, calendar, weekDay, exception;
    } kinds[] = {
        { "ResourceUID=3", true, true, false, false },
        { "TaskUID=7 and more text", true, false, false, false },
        { "ResourceUID=", false, false, false, false },
        { "Name=\"Standard\"", false, true, false, false },
        { "Name=\"Night-Shift\"", false, false, false, false },
        { "Name=\"\"", false, false, false, false },
        { "UID=4", true, true, false, false },
        { "DayType>=1 and DayType<=7", false, false, true, false },
        { "DayType=2 and DayWorking=0", false, false, true, false },
        { "DayWorking=0 and Type=1", false, false, false, true },
        { "Type=1 and DayWorking=0", false, false, false, false },
    };
    for (const KindCase& c : kinds) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HNMSPISingleAssignmentReader::predicateWithString(c.text).has_value(), c.assignment);
        EXPECT_EQ(HNMSPISingleCalendarReader::predicateWithString(c.text).has_value(), c.calendar);
        EXPECT_EQ(HNMSPISingleWeekDayReader::predicateWithString(c.text).has_value(), c.weekDay);
        EXPECT_EQ(HNMSPISingleExceptionReader::predicateWithString(c.text).has_value(), c.exception);
    }
}

TEST(SingleObjectPredicates, RefuseObjectsOfAnotherKind)
{
    HNMSPISingleWorkingTimeReader stranger(0, 0, nullptr);
    for (auto filter : { HNMSPISingleObjectReaderBase::predicateWithString("UID=1"),
             HNMSPISingleAssignmentReader::predicateWithString("TaskUID=1"),
             HNMSPISingleCalendarReader::predicateWithString("ResourceUID=1"),
             HNMSPISingleWeekDayReader::predicateWithString("DayType>=1 and DayType<=7"),
             HNMSPISingleExceptionReader::predicateWithString("DayWorking=1 and Type=1") }) {
        ASSERT_TRUE(filter);
        expectLogicError([&] { (*filter)(stranger); }, "Unexpected object in predicate block.");
    }
}

TEST(ExtendedAttribute, TextsAndTypedAccess)
{
    struct Case {
        Ref<HNMSPISingleExtendedAttribute> attribute;
        const char* stringValue;
        const char* description;
    } cases[] = {
        { HNMSPISingleExtendedAttribute::withDouble(12.5, "TASK_COST1", nullptr), "12.500000",
            "<TASK_COST1: 12.500000>" },
        { HNMSPISingleExtendedAttribute::withDuration(5'400'000'000, "TASK_DURATION1", nullptr), "1:30:00",
            "<TASK_DURATION1: 1:30:00>" },
        { HNMSPISingleExtendedAttribute::withString("abc", "TASK_TEXT1", nullptr), "abc", "<TASK_TEXT1: \"abc\">" },
        { HNMSPISingleExtendedAttribute::withOutlCode("A.1", "TASK_OUTLINE_CODE1", nullptr), "A.1",
            "<TASK_OUTLINE_CODE1: \"A.1\">" },
        { HNMSPISingleExtendedAttribute::withTimestamp(SystemDate(0), "TASK_START1", nullptr), "2001-01-01T00:00:00",
            "<TASK_START1: 2001-01-01T00:00:00>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.attribute->stringValue(), c.stringValue);
        EXPECT_EQ(c.attribute->description(), c.description);
    }
    expectLogicError([&] { cases[0].attribute->string(); }, "Incorrect data request.");
    expectLogicError([&] { cases[2].attribute->number(); }, "Incorrect data request.");
    // Attributes answer no path query, and report nothing.
    Error error;
    EXPECT_EQ(cases[2].attribute->stringValueForXQuery("Name", &error), std::nullopt);
    EXPECT_EQ(cases[2].attribute->objectsForXQuery("Value", &error).size(), 0u);
    EXPECT_FALSE(error.isSet());
}

TEST(LeafAdapters, AnswerTheirNamesAndLeaveOthersToTheBase)
{
    auto workingTime = make<HNMSPISingleWorkingTimeReader>(8 * kHour, 12 * kHour + 30 * 60'000'000LL, nullptr);
    auto period = make<HNMSPISingleTimePeriodReader>(SystemDate(86400), SystemDate(2 * 86400), nullptr);
    auto link = make<HNMSPISinglePredecessorLinkReader>(5, 3, int16_t(1), 4800, int16_t(-7), nullptr);
    auto piece = make<HNMSPISingleTimephasedDataReader>(2, SystemDate(0), SystemDate(3600), 28800.0, nullptr);
    Error error;
    EXPECT_EQ(workingTime->stringValueForXQuery("FromTime", &error), "8:00:00");
    EXPECT_EQ(workingTime->stringValueForXQuery("ToTime", &error), "12:30:00");
    EXPECT_EQ(period->stringValueForXQuery("FromDate", &error), "2001-01-02T00:00:00");
    EXPECT_EQ(period->stringValueForXQuery("ToDate", &error), "2001-01-03T00:00:00");
    EXPECT_EQ(link->intValueForXQuery("PredecessorUID", &error), 3);
    EXPECT_EQ(link->intValueForXQuery("Type", &error), 1);
    EXPECT_EQ(link->intValueForXQuery("LinkLag", &error), 4800);
    EXPECT_EQ(link->intValueForXQuery("LagFormat", &error), -7);
    EXPECT_EQ(piece->stringValueForXQuery("Start", &error), "2001-01-01T00:00:00");
    EXPECT_EQ(piece->stringValueForXQuery("Finish", &error), "2001-01-01T01:00:00");
    EXPECT_EQ(piece->stringValueForXQuery("Value", &error), "PT8H0M0S");
    EXPECT_FALSE(error.isSet());

    EXPECT_EQ(workingTime->stringValueForXQuery("FromDate", &error), std::nullopt);
    expectNotPorted(error);
    error = Error();
    EXPECT_EQ(link->intValueForXQuery("PredecessorUID", ValueDictionary(), &error), 0);
    expectNotPorted(error);
    error = Error();
    EXPECT_EQ(period->objectsForXQuery("FromDate", &error).size(), 0u);
    expectNotPorted(error);
}

TEST(LeafAdapters, DurationTextsAndReaderCheck)
{
    EXPECT_EQ(xqMspdiDuration(28800.0), "PT8H0M0S");
    EXPECT_EQ(xqMspdiDuration(5430.9), "PT1H30M30S");
    EXPECT_EQ(xqMspdiDuration(1e300), "PT596523H14M7S");
    EXPECT_EQ(xqDurationText(8 * kHour), "PT8H00M00S");
    auto workingTime = make<HNMSPISingleWorkingTimeReader>(0, 0, nullptr);
    expectLogicError([&] { HNMSPIXQTaskAdapter adapter(workingTime.get()); },
        "MSPIXQTaskAdapter: Incorrect reader HNMSPISingleWorkingTimeReader.");
}

// One real plan with tasks, resources, links, assignments and calendars.
class RealPlanQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::path path = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp" / "assignment-assignments"
            / "assignment-assignments-project2010-mpp14.mpp";
        if (!fs::exists(path))
            GTEST_SKIP() << "No MPP reference file " << path << "; skipped.";
        root_ = make<SSLRoot>(path.c_str());
        reader_ = HNMSPIMPPVersionReader(path.string()).getMppReader(*root_, true, nullptr);
        ASSERT_TRUE(reader_ && reader_->projectReader());
        project_ = reader_->projectReader();
    }

    Ref<SSLRoot> root_;
    Ref<HNMSPIMPPReader> reader_;
    HNMSPIMPPProjectReader* project_ = nullptr;
};

TEST_F(RealPlanQueries, UnsupportedPathsAnswerEmptyWithTheNotPortedError)
{
    for (const char* query : { "Tasks/Task[UID=99999]", "/Tasks/Task", "Tasks", "Tasks/Resource",
             "Assignments/Assignment/Cost", "Projects/Project", "" }) {
        SCOPED_TRACE(query);
        Error error;
        EXPECT_TRUE(project_->objectsForXQuery(query, &error).empty());
        expectNotPorted(error);
    }
    Error error;
    EXPECT_TRUE(project_->objectsForXQuery("Assignments/Assignment[UID=99999]", &error).empty());
    EXPECT_FALSE(error.isSet());
    EXPECT_EQ(project_->stringValueForXQuery("Name", &error), std::nullopt);
    EXPECT_FALSE(error.isSet());
    expectLogicError([&] { project_->objectsForXQuery("Tasks[UID=1]/Task", &error); },
        "Unexpected predicate in component \"Tasks\": \"UID=1\".");
    EXPECT_EQ(project_->intValueForXQuery("SaveVersion", &error), 14);
}

TEST_F(RealPlanQueries, CollectionsWithTheirPredicates)
{
    Error error;
    ValueArray resources = project_->objectsForXQuery("Resources/Resource", &error);
    ASSERT_FALSE(resources.empty());
    // No resource filter knows the Name form: every resource is answered.
    EXPECT_EQ(project_->objectsForXQuery("Resources/Resource[Name=\"Resource 1\"]", &error).size(), resources.size());
    // A task path's further components are ignored.
    ValueArray tasks = project_->objectsForXQuery("Tasks/Task", &error);
    ASSERT_GT(tasks.size(), 1u);
    auto task = xqObjectAs<HNMSPISingleTaskReader>(tasks[1]);
    ASSERT_TRUE(task);
    Value named = project_->singleObjectForXQuery("Tasks/Task[UID=" + std::to_string(task->uid()) + "]/Name", &error);
    ASSERT_TRUE(xqObjectAs<HNMSPISingleTaskReader>(named));
    EXPECT_EQ(xqObjectAs<HNMSPISingleTaskReader>(named)->uid(), task->uid());

    // Units of one resource's assignments, one double each, as stored
    // (percent).
    ValueArray assignments = project_->objectsForXQuery("Assignments/Assignment", &error);
    ASSERT_FALSE(assignments.empty());
    auto first = xqObjectAs<HNMSPISingleAssignmentReader>(assignments[0]);
    ASSERT_TRUE(first);
    std::string byResource = "Assignments/Assignment[ResourceUID=" + std::to_string(first->resourceUID()) + "]";
    ValueArray selected = project_->objectsForXQuery(byResource, &error);
    ValueArray units = project_->objectsForXQuery(byResource + "/Units", &error);
    ASSERT_EQ(units.size(), selected.size());
    for (size_t i = 0; i < selected.size(); ++i) {
        auto assignment = xqObjectAs<HNMSPISingleAssignmentReader>(selected[i]);
        EXPECT_EQ(assignment->resourceUID(), first->resourceUID());
        EXPECT_DOUBLE_EQ(units[i].doubleValue(), assignment->floatValueForXQuery("Units", &error) * 100.0);
    }
    error = Error();
    EXPECT_TRUE(project_->objectsForXQuery("Assignments/Assignment[ResourceUID=99999]/Units", &error).empty());
    EXPECT_FALSE(error.isSet());
    // An empty number is no resource predicate: everything is answered.
    EXPECT_EQ(project_->objectsForXQuery("Assignments/Assignment[ResourceUID=]", &error).size(), assignments.size());
    // Readers made for filtering are rebuilt in full: they carry their
    // timephased data.
    for (const Value& value : project_->objectsForXQuery(
             "Assignments/Assignment[TaskUID=" + std::to_string(first->taskUID()) + "]", &error)) {
        auto assignment = xqObjectAs<HNMSPISingleAssignmentReader>(value);
        auto full = make<HNMSPISingleAssignmentReader>(assignment->uid(), project_->assignmentReader());
        EXPECT_EQ(assignment->timephasedDataReaders().size(), full->timephasedDataReaders().size());
        EXPECT_TRUE(HNMSPISingleAssignmentReader::forFilter(assignment->uid(), project_->assignmentReader())
                        ->timephasedDataReaders()
                        .empty());
    }
}

TEST_F(RealPlanQueries, CalendarPaths)
{
    Error error;
    auto standard = xqObjectAs<HNMSPISingleCalendarReader>(
        project_->singleObjectForXQuery("Calendars/Calendar[Name=\"Standard\"]", &error));
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->stringValueForXQuery("Name", &error), "Standard");
    EXPECT_TRUE(standard->boolValueForXQuery("IsBaseCalendar", &error));

    ValueArray all = standard->objectsForXQuery("WeekDays/WeekDay[DayType>=1 and DayType<=7]", &error);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(xqObjectAs<HNMSPIXQResponder>(all[0])->intValueForXQuery("DayType", &error), 1);
    ValueArray weekdays = standard->objectsForXQuery("WeekDays/WeekDay[DayType>=2 and DayType<=6]", &error);
    ASSERT_EQ(weekdays.size(), 5u);
    EXPECT_EQ(xqObjectAs<HNMSPIXQResponder>(weekdays[0])->intValueForXQuery("DayType", &error), 2);
    EXPECT_FALSE(xqObjectAs<HNMSPIXQResponder>(all[0])->boolValueForXQuery("DayWorking", &error));
    EXPECT_TRUE(xqObjectAs<HNMSPIXQResponder>(all[1])->boolValueForXQuery("DayWorking", &error));

    // Monday's working times through the rest of the path.
    ValueArray monday
        = standard->objectsForXQuery("WeekDays/WeekDay[DayType=2 and DayWorking=1]/WorkingTimes/WorkingTime", &error);
    ASSERT_EQ(monday.size(), 2u);
    EXPECT_EQ(xqObjectAs<HNMSPIXQResponder>(monday[0])->stringValueForXQuery("FromTime", &error), "8:00:00");
    EXPECT_TRUE(
        standard->objectsForXQuery("WeekDays/WeekDay[DayType=1 and DayWorking=1]/WorkingTimes/WorkingTime", &error)
            .empty());

    error = Error();
    EXPECT_TRUE(standard->objectsForXQuery("WorkWeeks/WorkWeek", &error).empty());
    EXPECT_FALSE(error.isSet());
    for (const char* query : { "Exceptions", "Exceptions/Day", "Calendars", "/Name" }) {
        SCOPED_TRACE(query);
        Error own;
        EXPECT_TRUE(standard->objectsForXQuery(query, &own).empty());
        expectNotPorted(own);
    }
    expectLogicError([&] { standard->objectsForXQuery("Exceptions[x]/Exception", &error); },
        "Unexpected predicate in component \"Exceptions\": \"x\".");

    // "//FromDate" gathers the dates of the exceptions that have a range.
    size_t ranges = 0;
    for (const auto& exception : standard->exceptionReaders())
        ranges += exception->timePeriodReader() ? 1 : 0;
    EXPECT_EQ(standard->objectsForXQuery("//FromDate", &error).size(), ranges);
}

} // namespace
} // namespace zk
