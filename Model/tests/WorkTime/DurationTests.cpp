#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/Duration.h"
#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Platform/Foundation/DateComponents.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

ElapsedDuration elapsed(int64_t y, int64_t mo, int64_t w, int64_t d, int64_t h, int64_t mi, int64_t s)
{
    return ElapsedDuration{y, mo, w, d, h, mi, s};
}

Duration work(int64_t s) { return Duration(s); }
Duration elapsedDays(int64_t d) { return Duration(elapsed(0, 0, 0, d, 0, 0, 0)); }

Ref<VFXMLElement> fixedDuration(const char* text, const char* elapsedAttribute = nullptr)
{
    Ref<VFXMLElement> element = make<VFXMLElement>("fixed-duration");
    element->appendString(text);
    if (elapsedAttribute)
        element->setAttribute("elapsed", elapsedAttribute);
    return element;
}

} // namespace

TEST(Duration, WorkFromFloatingSecondsTruncatesTowardZero)
{
    EXPECT_EQ(ZKDuration::withWork(5400.9)->d(), work(5400));
    EXPECT_EQ(ZKDuration::withWork(-0.5)->d(), work(0));
    EXPECT_EQ(ZKDuration::withWork(-7.9)->d(), work(-7));
}

TEST(Duration, WorkSecondsOfElapsedTime)
{
    ElapsedDuration e = elapsed(0, 0, 0, 0, 2, 30, 0);
    EXPECT_EQ(e.asWorkSeconds(), 9000);
    EXPECT_EQ(make<ZKDuration>(Duration(e))->workSeconds(), 9000);
    e.days = 1;
    EXPECT_FALSE(e.asWorkSeconds());
    EXPECT_FALSE(make<ZKDuration>(Duration(e))->workSeconds());
    // Seconds that no longer fit 64 bits are absent too, never wrapped.
    EXPECT_FALSE(elapsed(0, 0, 0, 0, INT64_MAX, 0, 0).asWorkSeconds());

    EXPECT_TRUE(elapsed(0, 0, 0, 0, 1, -60, 0).isEmpty());
    EXPECT_TRUE(ElapsedDuration::zero().isEmpty());
    EXPECT_FALSE(Duration(ElapsedDuration::zero()).isEmpty());
    EXPECT_TRUE(work(0).isEmpty());
}

TEST(Duration, KindsNeverCompareAcross)
{
    const Duration hourOfWork = work(3600);
    const Duration elapsedHour(elapsed(0, 0, 0, 0, 1, 0, 0));
    EXPECT_NE(hourOfWork, elapsedHour);
    EXPECT_FALSE(hourOfWork < elapsedHour);
    EXPECT_FALSE(elapsedHour < hourOfWork);
    EXPECT_TRUE(hourOfWork <= elapsedHour && hourOfWork >= elapsedHour);
    EXPECT_TRUE(work(1) < work(2));
    EXPECT_FALSE(elapsedDays(1) < elapsedDays(2));
    EXPECT_TRUE(elapsed(0, 1, 0, 0, 0, 0, 0) < elapsed(0, 1, 0, 0, 0, 0, 1));
    EXPECT_TRUE(elapsed(0, 0, 9, 0, 0, 0, 0) < elapsed(0, 1, 0, 0, 0, 0, 0));
}

TEST(Duration, Arithmetic)
{
    const Duration month(elapsed(0, 1, 0, 0, 0, 0, 0));
    struct Case {
        Duration result, expected;
    } cases[] = {
        {work(30) + work(12), work(42)},
        {work(30) - work(42), work(-12)},
        {month - month, work(0)},
        {elapsedDays(1) - elapsedDays(1), work(0)},
        {elapsedDays(1) + work(60), Duration(elapsed(0, 0, 0, 1, 0, 0, 60))},
        {work(3600) + Duration(elapsed(0, 0, 0, 0, 1, 0, 0)), work(7200)},
        {Duration(elapsed(0, 0, 0, 0, 1, 30, 0)) + work(0), work(5400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.result.description();
}

TEST(Duration, ReversedAndDescriptions)
{
    EXPECT_EQ(ZKDuration::withWork(28800)->reversed()->d(), work(-28800));
    const ElapsedDuration back = make<ZKDuration>(Duration(elapsed(0, 0, 0, 2, 1, 0, 0)))->reversed()->d().asElapsed();
    EXPECT_EQ(back, elapsed(0, 0, 0, -2, -1, 0, 0));

    EXPECT_EQ(work(60).description(), "Work(60)");
    EXPECT_EQ(Duration(elapsed(1, 2, 3, 4, 5, 6, 7)).description(),
              "Elapsed(ElapsedDuration(years: 1, months: 2, weeks: 3, days: 4, hours: 5, minutes: 6, seconds: 7))");

    const DateComponents c = elapsed(1, 2, 3, 4, 5, 6, 7).asDateComponents();
    EXPECT_EQ(c.year, 1);
    EXPECT_EQ(c.weekOfMonth, 3);
    EXPECT_EQ(c.second, 7);
    EXPECT_FALSE(c.weekday);
}

TEST(Duration, ArchiveTexts)
{
    struct Case {
        Duration duration;
        const char* text;
    } roundTrips[] = {
        {work(28800), "28800s"},
        {work(0), "0s"},
        {work(-3600), "-3600s"},
        {elapsedDays(3), nullptr},
        {Duration(elapsed(1, 2, 0, 0, 0, 90, 0)), nullptr},
    };
    for (const Case& c : roundTrips) {
        const std::string text = make<ZKDuration>(c.duration)->archiveString();
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        Ref<ZKDuration> back = ZKDuration::fromArchiveString(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->d(), c.duration) << text;
    }

    // Working seconds pass through single precision.
    ASSERT_TRUE(ZKDuration::fromArchiveString("16777217s"));
    EXPECT_EQ(ZKDuration::fromArchiveString("16777217s")->d(), work(16777216));

    // Unreadable texts, and counts too large for 64 bits, give no duration.
    for (const char* bad : {"", "abc", "12", "3 parsecs", "99999999999999999999999s", "99999999999999999999999ed"})
        EXPECT_FALSE(ZKDuration::fromArchiveString(bad)) << bad;
}

TEST(Duration, FixedDurationElementReading)
{
    struct Case {
        const char* text;
        const char* elapsedAttribute;
        Duration expected;
    } cases[] = {
        {"7200", nullptr, work(7200)},
        {"", nullptr, work(0)},
        {"  86399.99", nullptr, work(86399)},
        {"12 hours", nullptr, work(12)},
        {"hours", nullptr, work(0)},
        {"1e-400", nullptr, work(0)},
        {"999", "3ed", elapsedDays(3)},
        {"5400", "not a span", work(5400)},
        {"5400", "99999999999999999999999ed", work(5400)},
    };
    for (const Case& c : cases) {
        Error error;
        Ref<ZKDuration> d = ZKDuration::fromXMLElement(*fixedDuration(c.text, c.elapsedAttribute), &error);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->d(), c.expected) << c.text;
    }
    for (const char* outOfRange : {"1e400", "-1e19", "9223372036854775808"}) {
        Error error;
        EXPECT_FALSE(ZKDuration::fromXMLElement(*fixedDuration(outOfRange), &error)) << outOfRange;
        EXPECT_TRUE(error.isSet()) << outOfRange;
    }
}

TEST(Duration, FixedDurationElementWriting)
{
    // Monday (day 0) 0:00 to Thursday 0:00 of the standard week: three
    // working days of 8 hours.
    WorkDivisionScheduling division({{Schedule::standard(), Efficiency::standard}}, 0, keepFirst);
    const ZKDateTime start(0, 0.0), end(3, 0.0);

    VFXMLDocument document("task");
    make<ZKDuration>(elapsedDays(3))->writeToXMLDocument(document, start, end, division);
    ZKDuration::withWork(7200)->writeToXMLDocument(document, start, end, division);
    const std::vector<VFXMLChild>& written = document.rootElement()->children();
    ASSERT_EQ(written.size(), 2u);

    const VFXMLElement& elapsedElement = *written[0].element();
    EXPECT_EQ(elapsedElement.name(), "fixed-duration");
    EXPECT_EQ(elapsedElement.characterData(), "86400");
    EXPECT_EQ(elapsedElement.attributeNamed("elapsed"), "3ed");
    EXPECT_EQ(ZKDuration::fromXMLElement(elapsedElement)->d(), elapsedDays(3));

    const VFXMLElement& workElement = *written[1].element();
    EXPECT_EQ(workElement.characterData(), "7200");
    EXPECT_FALSE(workElement.attributeNamed("elapsed"));
    EXPECT_EQ(ZKDuration::fromXMLElement(workElement)->d(), work(7200));
}
