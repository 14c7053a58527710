#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MSPExtendedAttributes.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

using namespace zk;

TEST(MSPExtendedAttributes, TextsByFieldNameLaterWins)
{
    EXPECT_TRUE(newDictionaryWithMSPExtendedAttributes({}).empty());

    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("Europe/Berlin"));
    const SystemDate date(double(Calendar::daysFromCivil(2012, 1, 2) * 86400 + 7 * 3600));
    const std::map<std::string, std::string> values = newDictionaryWithMSPExtendedAttributes({
        HNMSPISingleExtendedAttribute::withString("first", "TASK_TEXT1", nullptr),
        HNMSPISingleExtendedAttribute::withTimestamp(date, "TASK_DATE1", nullptr),
        HNMSPISingleExtendedAttribute::withOutlCode("A.1", "TASK_OUTLINE_CODE1", nullptr),
        HNMSPISingleExtendedAttribute::withString("second", "TASK_TEXT1", nullptr),
    });
    Calendar::setCachedCalendarTimeZone(Calendar::systemTimeZoneName());
    const std::map<std::string, std::string> expected = {
        {"TASK_TEXT1", "second"},
        {"TASK_DATE1", "2012-01-02 07:00:00 +0000"},
        {"TASK_OUTLINE_CODE1", "A.1"},
    };
    EXPECT_EQ(values, expected);
}
