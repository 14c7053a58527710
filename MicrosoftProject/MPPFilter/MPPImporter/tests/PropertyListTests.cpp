#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP15PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP16PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {
namespace {

const HNMSPIMPPPropertyList& v9 = HNMSPIMPP9PropertyList::shared();
const HNMSPIMPPPropertyList& v12 = HNMSPIMPP12PropertyList::shared();
const HNMSPIMPPPropertyList& v14 = HNMSPIMPP14PropertyList::shared();
const HNMSPIMPPPropertyList& v15 = HNMSPIMPP15PropertyList::shared();
const HNMSPIMPPPropertyList& v16 = HNMSPIMPP16PropertyList::shared();
const std::vector<const HNMSPIMPPPropertyList*> allLists = {&v9, &v12, &v14, &v15, &v16};

std::optional<int32_t> idOf(const HNMSPIMPPPropertyList& list, int32_t key)
{
    int32_t value = 0;
    return list.propertyID(&value, key) ? std::optional(value) : std::nullopt;
}

std::optional<int32_t> offsetOf(const HNMSPIMPPPropertyList& list, int32_t key)
{
    int32_t value = 0;
    return list.propertyOffset(&value, key) ? std::optional(value) : std::nullopt;
}

TEST(MPPPropertyList, KeyLookupsFollowEachVersionsTables)
{
    enum Table { ID, Offset };
    struct Case {
        const HNMSPIMPPPropertyList* list;
        Table table;
        int32_t key;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        // Baseline 0 of a task moves from fixed data to var data in version 14.
        {&v12, ID, 109, std::nullopt},
        {&v12, Offset, 110, 232},
        {&v14, Offset, 110, std::nullopt},
        {&v14, ID, 109, 6},
        // Pre-leveled dates: offsets until 14, property IDs from 15.
        {&v14, Offset, 248, 140},
        {&v14, ID, 248, std::nullopt},
        {&v15, ID, 248, 370},
        {&v15, Offset, 248, std::nullopt},
        // Version 14 gives baselines 3 and 4 one presence byte; 15 does so for 7 and 8.
        {&v14, Offset, 181, 79},
        {&v14, Offset, 182, 79},
        {&v15, Offset, 185, 84},
        {&v15, Offset, 186, 84},
        // Fields that only some versions store.
        {&v9, Offset, 11, std::nullopt},
        {&v14, Offset, 11, 86},
        {&v9, ID, 63, std::nullopt},
        {&v14, ID, 63, 276},
        {&v9, Offset, 210, 8},
        {&v14, Offset, 104, std::nullopt},
        // Start: not the scheduled start at 64 in version 14.
        {&v12, Offset, 197, 88},
        {&v14, Offset, 197, 106},
        {&v15, Offset, 104, 32},
        {&v9, ID, 255, std::nullopt},
        {&v12, ID, 255, 22},
        // Var data renumbered from 9 to 12.
        {&v9, ID, 240, 11},
        {&v12, ID, 240, 14},
        {&v9, ID, 103, 124},
        {&v14, ID, 103, 20},
        // Task and resource offsets of version 15.
        {&v15, Offset, 245, 142},
        {&v15, Offset, 244, 172},
        {&v15, Offset, 57, 170},
        {&v14, Offset, 57, 14},
        {&v15, Offset, 29, 18},
        {&v14, Offset, 29, 14},
        {&v15, Offset, 25, 8},
        {&v9, Offset, 25, 0},
        // Project properties are the same in every version.
        {&v9, ID, 35, 37753787},
        {&v15, ID, 40, 37753736},
        {&v16, ID, 49, 37748758},
        // Keys outside the range.
        {&v14, ID, -1, std::nullopt},
        {&v14, Offset, 257, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<int32_t> got = c.table == ID ? idOf(*c.list, c.key) : offsetOf(*c.list, c.key);
        EXPECT_EQ(got, c.expected) << "version " << c.list->mppVersion() << (c.table == ID ? " ID" : " offset")
                                   << " key " << c.key;
    }
}

TEST(MPPPropertyList, MissedLookupWritesNothingAndNullResultAnswersNo)
{
    int32_t value = 12345;
    EXPECT_FALSE(v12.propertyID(&value, 109));
    EXPECT_FALSE(v12.propertyOffset(&value, 22));  // an ID-table key
    EXPECT_EQ(value, 12345);
    EXPECT_FALSE(v12.propertyOffset(nullptr, 110));
    EXPECT_FALSE(v12.propertyID(nullptr, 22));
    // A stored 0 is a value, not an absence.
    EXPECT_EQ(offsetOf(v12, 253), 0);
}

TEST(MPPPropertyList, EveryKeyLivesInAtMostOneTable)
{
    for (const HNMSPIMPPPropertyList* list : allLists)
        for (int32_t key = 0; key < MPPPropertyTable::kKeyCount; ++key)
            EXPECT_FALSE(idOf(*list, key) && offsetOf(*list, key)) << "version " << list->mppVersion() << " key " << key;
}

TEST(MPPPropertyList, GroupKeysCountMembersFromOne)
{
    int32_t value = 0;
    EXPECT_FALSE(v9.propertyID(&value, 118, 1));  // version 9 has no task baselines 1 to 10
    ASSERT_TRUE(v9.propertyID(&value, 64, 1));
    EXPECT_EQ(value, 145);
    ASSERT_TRUE(v15.propertyID(&value, 64, 10));
    EXPECT_EQ(value, 433);
    ASSERT_TRUE(v12.propertyID(&value, 166, 10));
    EXPECT_EQ(value, 591);
    for (const HNMSPIMPPPropertyList* list : allLists) {
        for (int32_t group : {64, 76, 89, 118, 130, 142, 154, 166})
            EXPECT_FALSE(list->propertyID(&value, group, 11)) << "version " << list->mppVersion() << " group " << group;
        EXPECT_FALSE(list->propertyID(&value, 64, INT32_MAX));
    }
    try {
        v14.propertyID(&value, 64, 0);
        FAIL() << "index 0 was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Incorect group property index nummber 0. Must be >= 1.");
    }
}

// Flags 1 to 20 are runs of consecutive bits of the FixedMeta item: one run
// of twenty in formats 9, 12 and 14 as their own applications save them, two
// runs of ten (from bit 1 of bytes 24 and 33) in format 14 as the
// applications 15 and 16 save it.
TEST(MPPPropertyList, TaskFlagsAreRunsOfConsecutiveBitsOfTheFixedMetaItem)
{
    const std::vector<uint8_t> older = {0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40,
                                        0x80, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01};
    const std::vector<uint8_t> format14 = {0x40, 0x80, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,
                                           0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02};
    const std::vector<uint8_t> newer = {0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04,
                                        0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04};
    struct Case {
        const HNMSPIMPPPropertyList* list;
        const std::vector<uint8_t>* mask;
        std::vector<int32_t> runStarts;  // the first byte of each run
    };
    for (const Case& c : {Case{&v9, &older, {37}}, Case{&v12, &older, {37}}, Case{&v14, &format14, {35}},
                          Case{&v15, &newer, {24, 33}}, Case{&v16, &newer, {24, 33}}}) {
        std::vector<uint8_t> mask(HNMSPIMPPPropertyList::kTaskFlagCount);
        c.list->taskFlagMask(mask.data());
        EXPECT_EQ(mask, *c.mask) << "version " << c.list->mppVersion();
        const int32_t runLength = 20 / int32_t(c.runStarts.size());
        // Bit position of flag n counted from bit 0 of byte 0: each flag of a
        // run is the next bit.
        int previous = -1;
        for (int32_t n = 1; n <= 20; ++n) {
            std::optional<int32_t> byte = offsetOf(*c.list, 216 + n);
            ASSERT_TRUE(byte) << "flag " << n;
            int bit = __builtin_ctz(mask[size_t(n - 1)]);
            int position = *byte * 8 + bit;
            if ((n - 1) % runLength == 0) {
                EXPECT_EQ(*byte, c.runStarts[size_t((n - 1) / runLength)]) << "version " << c.list->mppVersion();
            } else {
                EXPECT_EQ(position, previous + 1) << "version " << c.list->mppVersion() << " flag " << n;
            }
            previous = position;
        }
    }
}

TEST(MPPPropertyList, CustomFieldTablesNameTheirRecordsInOrder)
{
    const MPPCustomFieldRecord* records = nullptr;
    ASSERT_EQ(v9.taskTextCustomFields(&records), 30);
    EXPECT_EQ(records[0].property, 14);
    EXPECT_STREQ(records[0].name, "TASK_TEXT1");
    EXPECT_EQ(records[10].property, 90);
    EXPECT_STREQ(records[10].name, "TASK_TEXT11");
    EXPECT_EQ(records[29].property, 109);

    ASSERT_EQ(v12.taskTextCustomFields(&records), 30);
    EXPECT_EQ(records[5].property, 66);
    EXPECT_EQ(records[9].property, 70);
    EXPECT_EQ(records[10].property, 317);
    EXPECT_STREQ(records[29].name, "TASK_TEXT30");

    ASSERT_EQ(v15.taskOutlineCodeCustomFields(&records), 10);
    EXPECT_EQ(records[9].property, 435);
    EXPECT_STREQ(records[9].name, "TASK_OUTLINECODE10");
    ASSERT_EQ(v14.resourceOutlineCodeCustomFields(&records), 10);
    EXPECT_EQ(records[1].property, 281);
    ASSERT_EQ(v9.taskStartCustomFields(&records), 10);
    EXPECT_EQ(records[9].property, 42);
    ASSERT_EQ(v12.taskDurationCustomFields(&records), 10);
    EXPECT_EQ(records[3].property, 275);
    EXPECT_STREQ(records[3].name, "TASK_DURATION4");
    ASSERT_EQ(v12.resourceTextCustomFields(&records), 30);
    EXPECT_EQ(records[2].property, 30);
    EXPECT_EQ(records[10].property, 225);
    // Format 9 numbers a resource's texts and numbers on from 10 and 60.
    ASSERT_EQ(v9.resourceTextCustomFields(&records), 30);
    EXPECT_EQ(records[0].property, 10);
    EXPECT_EQ(records[29].property, 39);
    EXPECT_STREQ(records[29].name, "RESOURCE_TEXT30");
    ASSERT_EQ(v9.resourceNumberCustomFields(&records), 20);
    EXPECT_EQ(records[19].property, 79);

    using Operation = int32_t (HNMSPIMPPPropertyList::*)(const MPPCustomFieldRecord**) const;
    const std::pair<Operation, int32_t> counts[] = {
        {&HNMSPIMPPPropertyList::resourceCostCustomFields, 10}, {&HNMSPIMPPPropertyList::resourceDateCustomFields, 10},
        {&HNMSPIMPPPropertyList::resourceDurationCustomFields, 10}, {&HNMSPIMPPPropertyList::resourceFinishCustomFields, 10},
        {&HNMSPIMPPPropertyList::resourceNumberCustomFields, 20}, {&HNMSPIMPPPropertyList::resourceOutlineCodeCustomFields, 10},
        {&HNMSPIMPPPropertyList::resourceStartCustomFields, 10}, {&HNMSPIMPPPropertyList::resourceTextCustomFields, 30},
        {&HNMSPIMPPPropertyList::taskCostCustomFields, 10}, {&HNMSPIMPPPropertyList::taskDateCustomFields, 10},
        {&HNMSPIMPPPropertyList::taskDurationCustomFields, 10}, {&HNMSPIMPPPropertyList::taskFinishCustomFields, 10},
        {&HNMSPIMPPPropertyList::taskNumberCustomFields, 20}, {&HNMSPIMPPPropertyList::taskOutlineCodeCustomFields, 10},
        {&HNMSPIMPPPropertyList::taskStartCustomFields, 10}, {&HNMSPIMPPPropertyList::taskTextCustomFields, 30},
    };
    for (const HNMSPIMPPPropertyList* list : allLists) {
        for (auto [operation, count] : counts)
            EXPECT_EQ((list->*operation)(&records), count) << "version " << list->mppVersion();
        try {
            list->taskTextCustomFields(nullptr);
            FAIL() << "a null result pointer was accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Argument not specified to return pointer to MPPCustomFieldRecord array.");
        }
    }
}

TEST(MPPPropertyList, ScalarAnswersOfEachVersion)
{
    struct Case {
        const HNMSPIMPPPropertyList* list;
        int32_t version;
        std::u32string props, app, data;
        int32_t resourceMin, taskMin, weekDayOffset;
    };
    const Case cases[] = {
        {&v9, 9, U"Props9", U"   29", U"   19", 188, 240, 4},
        {&v12, 12, U"Props12", U"   212", U"   112", 188, 240, 0},
        {&v14, 14, U"Props14", U"   214", U"   114", 188, 206, 0},
        {&v15, 15, U"Props14", U"   214", U"   114", 172, 194, 0},
        {&v16, 16, U"Props14", U"   214", U"   114", 172, 194, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(c.list->mppVersion(), c.version);
        EXPECT_EQ(c.list->ole2PropsName(), c.props);
        EXPECT_EQ(c.list->ole2AppDirectoryName(), c.app);
        EXPECT_EQ(c.list->ole2DataDirectoryName(), c.data);
        EXPECT_EQ(c.list->ole2PSummaryInfoName(), U"\x05SummaryInformation");
        EXPECT_EQ(c.list->ole2CompObjName(), U"\x01" "CompObj");
        EXPECT_EQ(c.list->resourceMinExpectedSize(), c.resourceMin);
        EXPECT_EQ(c.list->resourceFixedDataMinItemSize(), c.resourceMin);
        EXPECT_EQ(c.list->taskMinExpectedSize(), c.taskMin);
        EXPECT_EQ(c.list->taskFixedDataMinItemSize(), c.taskMin);
        EXPECT_EQ(c.list->calendarFixedDataMinItemSize(), 12);
        EXPECT_EQ(c.list->calendarWeekDayWorkingTimesOffset(), c.weekDayOffset);
        EXPECT_EQ(HNMSPIMPPPropertyList::taskMinExpectedSizeForAppVersion(c.version), c.taskMin);
    }
    EXPECT_EQ(HNMSPIMPPPropertyList::taskMinExpectedSizeForAppVersion(13), 0);
}

TEST(MPPPropertyList, DataStreamParametersDescribeEachObjectStorage)
{
    const int32_t magic = int32_t(0xFADFADBA);
    MPPDataStreamParams p;
    v9.taskDataStreamParams(&p);
    EXPECT_TRUE(p.hasPropsStream && p.hasFixedStream && p.hasVarStream);
    EXPECT_FALSE(p.hasFixed2Stream);
    EXPECT_EQ(p.fixed.metaStreamMagicNumber, magic);
    EXPECT_EQ(p.fixed.metaStreamItemSize, 47);
    EXPECT_EQ(p.fixed.dataStreamMinItemSize, 240);
    EXPECT_EQ(p.fixed.dataStreamMaxItemSize, 768);
    EXPECT_EQ(p.firstFixedIndex, 3);
    EXPECT_EQ(p.var.metaStreamItemSize, 8);

    v14.taskDataStreamParams(&p);
    EXPECT_EQ(p.fixed.dataStreamMinItemSize, 206);
    EXPECT_TRUE(p.hasFixed2Stream);
    EXPECT_EQ(p.fixed2.metaStreamItemSize, 92);
    EXPECT_EQ(p.var.metaStreamItemSize, 12);

    v12.resourceDataStreamParams(&p);
    EXPECT_TRUE(p.hasFixed2Stream);
    EXPECT_EQ(p.fixed2.metaStreamItemSize, 49);
    EXPECT_EQ(p.fixed.dataStreamMinItemSize, 188);

    v9.outlcodeDataStreamParams(&p);
    EXPECT_FALSE(p.hasFixedStream);
    EXPECT_EQ(p.fixed.metaStreamMagicNumber, 0);
    EXPECT_TRUE(p.hasVarStream);

    v14.constraintDataStreamParams(&p);
    EXPECT_FALSE(p.hasVarStream);
    EXPECT_EQ(p.fixed.dataStreamMinItemSize, 20);

    v15.assignmentDataStreamParams(&p);
    EXPECT_TRUE(p.hasFixed2Stream);
    EXPECT_EQ(p.fixed.dataStreamMinItemSize, 110);
    EXPECT_EQ(p.fixed2.metaStreamItemSize, 53);
    EXPECT_EQ(p.fixed2.dataStreamMaxItemSize, 48);

    v15.calendarDataStreamParams(&p);
    EXPECT_TRUE(p.hasFixed2Stream);
    EXPECT_EQ(p.fixed2.metaStreamItemSize, 9);
}

bool sameParams(const MPPDataStreamParams& a, const MPPDataStreamParams& b)
{
    auto fixed = [](const MPPFixedStreamParams& x, const MPPFixedStreamParams& y) {
        return x.metaStreamMagicNumber == y.metaStreamMagicNumber && x.metaStreamItemSize == y.metaStreamItemSize &&
               x.dataStreamMinItemSize == y.dataStreamMinItemSize && x.dataStreamMaxItemSize == y.dataStreamMaxItemSize;
    };
    return a.hasPropsStream == b.hasPropsStream && a.hasFixedStream == b.hasFixedStream && fixed(a.fixed, b.fixed) &&
           a.hasFixed2Stream == b.hasFixed2Stream && fixed(a.fixed2, b.fixed2) &&
           a.firstFixedIndex == b.firstFixedIndex && a.hasVarStream == b.hasVarStream &&
           a.var.metaStreamMagicNumber == b.var.metaStreamMagicNumber &&
           a.var.metaStreamItemSize == b.var.metaStreamItemSize;
}

TEST(MPPPropertyList, Version16AnswersAsVersion15)
{
    EXPECT_EQ(v16.mppVersion(), 16);
    for (int32_t key = 0; key < MPPPropertyTable::kKeyCount; ++key) {
        EXPECT_EQ(idOf(v16, key), idOf(v15, key)) << key;
        EXPECT_EQ(offsetOf(v16, key), offsetOf(v15, key)) << key;
    }
    using ParamsOperation = void (HNMSPIMPPPropertyList::*)(MPPDataStreamParams*) const;
    for (ParamsOperation op : {&HNMSPIMPPPropertyList::assignmentDataStreamParams,
                               &HNMSPIMPPPropertyList::calendarDataStreamParams,
                               &HNMSPIMPPPropertyList::constraintDataStreamParams,
                               &HNMSPIMPPPropertyList::outlcodeDataStreamParams,
                               &HNMSPIMPPPropertyList::resourceDataStreamParams,
                               &HNMSPIMPPPropertyList::taskDataStreamParams}) {
        MPPDataStreamParams a, b;
        (v15.*op)(&a);
        (v16.*op)(&b);
        EXPECT_TRUE(sameParams(a, b));
    }
    const MPPCustomFieldRecord* a = nullptr;
    const MPPCustomFieldRecord* b = nullptr;
    ASSERT_EQ(v15.taskTextCustomFields(&a), v16.taskTextCustomFields(&b));
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(a[i].property, b[i].property);
}

} // namespace
} // namespace zk
