// The project's default week ("Props" key 40) as the calendar reader hands
// it to calendars without week data of their own.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::Bytes;

void putShort(Bytes& b, size_t at, int16_t value)
{
    b[at] = uint8_t(value);
    b[at + 1] = uint8_t(uint16_t(value) >> 8);
}

void putIntAt(Bytes& b, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// A week whose blocks start `offset` bytes into the property: Monday works
// 09:00-12:30 only, every other day is defined and not working. The bytes
// before the blocks hold 0x015A, which a misaligned read takes for Sunday's
// range count.
Bytes defaultWeek(int32_t offset, size_t size)
{
    Bytes week(size, 0);
    if (offset >= 4)
        putShort(week, 2, 0x015A);
    const size_t monday = size_t(offset) + 60;
    putShort(week, monday + 2, 1);
    putShort(week, monday + 8, 5400);      // 09:00 in tenths of a minute
    putIntAt(week, monday + 20, 2100);     // 3.5 hours
    return week;
}

// An MPP property list holding one property.
Bytes propsWith(int32_t property, const Bytes& value)
{
    Bytes b;
    for (int32_t v : {0, 0, 0})
        test::putInt(b, v);
    test::putInt(b, 1);
    test::putInt(b, int32_t(value.size()));
    test::putInt(b, property);
    test::putInt(b, 0);
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

struct DefaultWeekCase {
    const char* name;
    const HNMSPIMPPPropertyList* list;
    int32_t blockOffset;
    size_t size;
    bool read;
};

TEST(CalendarDefaultWeek, BlocksStartAtTheListsWeekDayOffset)
{
    const DefaultWeekCase cases[] = {
        {"format 9, 424 bytes", &HNMSPIMPP9PropertyList::shared(), 4, 424, true},
        {"format 12, 420 bytes", &HNMSPIMPP12PropertyList::shared(), 0, 420, true},
        {"format 9 cut to 420 bytes", &HNMSPIMPP9PropertyList::shared(), 4, 420, false},
    };
    for (const DefaultWeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t property = 0;
        ASSERT_TRUE(c.list->propertyID(&property, 40));
        test::ScratchCompoundFile file({{U"Props", propsWith(property, defaultWeek(c.blockOffset, c.size))}});
        auto props = make<HNMSPIPropsReader>(file.stream(U"Props"));
        // No storage: no calendar has data of its own, so every day comes
        // from the default week (or the standard week without one).
        auto reader = make<HNMSPIMPPCalendarReader>(Ref<SSLStorage>(), "TBkndCal", c.list, c.list->mppVersion(),
                                                    props.get());
        ASSERT_EQ(reader->hasDefaultWorkingHours(), c.read);
        if (!c.read)
            continue;
        bool working = true;
        std::vector<MPPWorkingTime> times;
        ASSERT_TRUE(reader->calendarWeekDayDayWorking(&working, 1, 1));
        EXPECT_FALSE(working) << "Sunday";
        working = false;
        ASSERT_TRUE(reader->calendarWeekDayDayWorking(&working, 1, 2));
        EXPECT_TRUE(working) << "Monday";
        ASSERT_TRUE(reader->calendarWeekDayWorkingTimes(&times, 1, 2));
        EXPECT_EQ(times, (std::vector<MPPWorkingTime>{{32400000000, 45000000000}}));
        working = true;
        ASSERT_TRUE(reader->calendarWeekDayDayWorking(&working, 1, 3));
        EXPECT_FALSE(working) << "Tuesday";
    }
}

} // namespace
} // namespace zk
