// Resource values by attribute identifier, and what change tracking records
// and shows of resources.

#include "Model/tests/PlanFixture.h"

#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDDifference.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::PlanTest;

class ResourceAttributeTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            group = addResource(ZKResourceType::GroupRank);
            anna = addResource(ZKResourceType::StaffRank, group);
            anna->setName("Anna");
            anna->setUnitsAvailable(0.5);
            anna->setEfficiency(0.8);
            anna->setCostPerUse(3);
            anna->setCostPerHour(40);
            anna->setStandardHoursString("-;9:00-13:00;-;-;-;-;-");
        });
    }

    Ref<ZKResource> group, anna;
};

TEST_F(ResourceAttributeTest, ValuesByIdentifier)
{
    struct Case {
        const char* identifier;
        Value expected;
    };
    const Case cases[] = {
        {ZKResourceName, Value("Anna")},
        {ZKResourceTypeString, Value("Staff")},
        {ZKResourceImageString, Value("")},
        {ZKUniqueID, Value(static_cast<long long>(anna->objectId()))},
        {ZKTotalNumber, Value(0.5)},
        {ZKEfficiency, Value(0.8)},
        {ZKCostPerUse, Value(3.0)},
        {ZKCostPerHour, Value(40.0)},
        {ZKResourceTotalCost, Value(0.0)},
        {ZKResourceTotalUses, Value(0)},
        {ZKResourceTotalHours, Value(0.0)},
        {ZKCustomWeek, Value(true)},
        {ZKScheduleException, Value(false)},
        {ZKResourceLevel, Value(2u)},
        {ZKCompleted, Value()},
        {ZKStartDate, Value()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anna->valueForKey(c.identifier), c.expected) << c.identifier;
    EXPECT_EQ(anna->valueForKey(ZKResourceTypeIdentifier).objectValue().get(), ZKResourceType::staff().get());
    EXPECT_EQ(group->valueForKey(ZKResourceTypeString), Value("Group"));
    EXPECT_EQ(anna->valueClassForIdentifier(ZKCostPerHour), ZKValueClass::Number);
    EXPECT_EQ(anna->valueClassForIdentifier(ZKResourceName), ZKValueClass::String);

    edit([&] { anna->setValue(Value("Anna B"), ZKResourceName); });
    EXPECT_EQ(anna->name(), "Anna B");
}

TEST_F(ResourceAttributeTest, CustomDataShadowsTheLaterBuiltInIdentifiers)
{
    edit([&] {
        project->changeUserInfoKeyFrom(std::nullopt, std::string(ZKResourceTotalCost), typeid(ZKResource));
        project->changeUserInfoKeyFrom(std::nullopt, std::string(ZKEfficiency), typeid(ZKResource));
        anna->setUserData(std::string("custom"), ZKResourceTotalCost);
        anna->setUserData(std::string("custom"), ZKEfficiency);
    });
    EXPECT_EQ(anna->valueForKey(ZKResourceTotalCost), Value("custom"));
    EXPECT_EQ(anna->valueForKey(ZKEfficiency), Value(0.8));
}

TEST_F(ResourceAttributeTest, ScheduleExceptionsOfTheGroupDoNotCountForItsMembers)
{
    auto calendar = make<ZKCalendar>(nullptr);
    auto event = make<ZKCalendarEvent>();
    event->setStart(make<ZKDateTime>(5, 0.0));
    event->setEnd(make<ZKDateTime>(6, 0.0));
    calendar->addEvent(event);
    edit([&] { group->setTimeOffString(calendar->internalChangeString()); });
    EXPECT_EQ(group->valueForKey(ZKScheduleException), Value(true));
    EXPECT_EQ(anna->valueForKey(ZKScheduleException), Value(false));
}

TEST_F(ResourceAttributeTest, NullNumbersChangeNothing)
{
    const std::string before = test::dumpResourceDetails(*anna);
    edit([&] {
        for (const char* key : {"efficiency", "unitsAvailable", "costPerUse", "costPerHour"}) {
            anna->setNilValueForKey(key);
            anna->setValue(Value(), key);
        }
    });
    EXPECT_EQ(test::dumpResourceDetails(*anna), before);
}

TEST_F(ResourceAttributeTest, TrackedKeysAndTheirTitles)
{
    for (const char* key : {"name", "emailAddress", "timeOffString", "otherCalendarsDict", "resourceTypeRank",
                            "resourceType", "unitsAvailable", "costPerHour", "isGroup"})
        EXPECT_TRUE(anna->isTrackedKey(key)) << key;
    EXPECT_FALSE(anna->isTrackedKey("currentTotalCost"));

    EXPECT_EQ(anna->changeTrackingTitleForAttribute("unitsAvailable"), "Units");
    EXPECT_EQ(anna->changeTrackingTitleForAttribute("costPerUse"), "Cost/Use");
    EXPECT_EQ(anna->changeTrackingTitleForAttribute("otherCalendarsDict"), "Subscribed Calendars");
    EXPECT_EQ(anna->changeTrackingFormattedNewValue(Value("x"), Value(), "timeOffString"), "added");
    EXPECT_EQ(ZKResource::identifierForAttributeKey("resourceTypeRank"), ZKResourceTypeIdentifier);
    EXPECT_EQ(ZKResource::identifierForAttributeKey("name"), "name");

    const auto deletion = make<VDInsertDifference>(anna->objectId(), true, false, ValueDictionary{{"name", Value("Old")}});
    EXPECT_EQ(anna->changeTrackingDescriptionOfDeletion(*deletion), "Old");

    // A schedule change is recorded as a change of the resource.
    int notices = 0;
    const auto token = anna->addObserver([&](const KeyValueChangeInfo&) { ++notices; }, "hasTrackedChanges");
    edit([&] { anna->setOvertimeString(anna->timeOffString()); });
    EXPECT_GT(notices, 0);
    anna->removeObserver(token);
}

TEST_F(ResourceAttributeTest, ATypeChangeHidesTheOtherChangesOfItsChangeSet)
{
    const int64_t self = anna->objectId();
    const auto units = make<VDAttributeDifference>(self, "unitsAvailable", Value(1.0), Value(0.0));
    const auto type = make<VDAttributeDifference>(self, "resourceTypeRank", Value(0), Value(2));
    const auto group = make<VDAttributeDifference>(self, "isGroup", Value(false), Value(true));
    const auto withType = make<VDChangeSet>(std::vector<Ref<VDDifference>>{type, units});
    const auto plain = make<VDChangeSet>(std::vector<Ref<VDDifference>>{units});
    const auto onlyGroup = make<VDChangeSet>(std::vector<Ref<VDDifference>>{group});
    EXPECT_TRUE(anna->shouldShowDifference(*type, *withType));
    EXPECT_FALSE(anna->shouldShowDifference(*units, *withType));
    EXPECT_TRUE(anna->shouldShowDifference(*units, *plain));
    EXPECT_FALSE(anna->shouldShowDifference(*group, *onlyGroup));
}

} // namespace
} // namespace zk
