#include "MicrosoftProject/MPPFilter/CompoundFile/HNMPPDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP15PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP16PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"
#include "MppImporterTestSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zk {
namespace {

using test::Bytes;

// A 64-byte FixedData stream: the integers 7, 3, 9, 0, 0 ... from byte 0.
class UIDRules : public ::testing::Test {
protected:
    static Bytes data()
    {
        Bytes b;
        for (int32_t v : {7, 3, 9, 0})
            test::putInt(b, v);
        b.resize(64);
        return b;
    }
    test::ScratchCompoundFile file{{{U"FixedData", data()}}};
    Ref<SSLStream> stream = file.stream(U"FixedData");
};

TEST_F(UIDRules, TaskItemsAreReadBySizeMetaFieldAndApplicationVersion)
{
    struct Case {
        const HNMSPIMPPPropertyList* list;
        int32_t meta, size, appVersion;
        int32_t uid, objectID;
        bool isNull;
    };
    const HNMSPIMPPPropertyList* v9 = &HNMSPIMPP9PropertyList::shared();
    const HNMSPIMPPPropertyList* v14 = &HNMSPIMPP14PropertyList::shared();
    const HNMSPIMPPPropertyList* v15 = &HNMSPIMPP15PropertyList::shared();
    const Case cases[] = {
        {v14, 16, 206, 14, 7, 3, false},
        {v14, 15, 206, 14, -1, 0, false},  // first meta fields below 16 mark no object
        {v14, 5, 206, 14, -1, 0, false},
        {v14, 16, 205, 14, -1, 0, false},  // below the minimum
        {v14, 16, 16, 14, 7, 3, false},    // 16 bytes are always read
        {v14, 16, 15, 14, -1, 0, false},
        {v14, 16, 194, 15, 3, 7, false},   // saved by 15: its minimum, object ID first
        {v14, 16, 193, 15, -1, 0, false},
        {v14, 16, 16, 16, 3, 7, false},
        {v14, 16, 1, 13, 7, 3, false},     // unknown application: no minimum
        {v15, 16, 194, 15, 3, 7, false},
        {v14, 65540, 4, 14, 7, 3, true},   // only the low half marks a null task
        {v14, 4, 4, 15, 7, 3, true},       // null tasks keep the UID first
        // Version 9 skips only the meta fields 2 and 6 and spares 8-byte items.
        {v9, 6, 240, 9, -1, 0, false},
        {v9, 2, 240, 9, -1, 0, false},
        {v9, 5, 240, 9, 7, 3, false},
        {v9, 5, 239, 9, -1, 0, false},
        {v9, 5, 8, 9, 7, 3, false},
        {v9, 5, 16, 9, -1, 0, false},
        {v9, 16, 194, 15, 7, 3, false},    // the UID stays first whatever saved the file
        {v9, 65540, 4, 9, 7, 3, true},
    };
    for (const Case& c : cases) {
        int32_t objectID = 0;
        bool isNull = !c.isNull;
        int32_t uid = c.list->taskUIDFromStream(stream.get(), c.meta, 0, c.size, c.appVersion, &objectID, &isNull, nullptr);
        EXPECT_EQ(uid, c.uid) << "v" << c.list->mppVersion() << " meta " << c.meta << " size " << c.size << " app "
                              << c.appVersion;
        EXPECT_EQ(objectID, c.objectID) << "meta " << c.meta << " size " << c.size;
        EXPECT_EQ(isNull, c.isNull) << "meta " << c.meta;
    }
}

TEST_F(UIDRules, NullTaskTooShortForItsUIDIsAnAssertion)
{
    for (const HNMSPIMPPPropertyList* list : {static_cast<const HNMSPIMPPPropertyList*>(&HNMSPIMPP14PropertyList::shared()),
                                              static_cast<const HNMSPIMPPPropertyList*>(&HNMSPIMPP9PropertyList::shared())}) {
        try {
            list->taskUIDFromStream(stream.get(), 4, 0, 3, list->mppVersion(), nullptr, nullptr, nullptr);
            FAIL() << "a 3-byte null task was read";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Not enough data to read task UID.");
        }
    }
}

TEST_F(UIDRules, ResourceOrderFollowsTheListVersion)
{
    int32_t objectID = 0;
    EXPECT_EQ(HNMSPIMPP14PropertyList::shared().resourceUIDFromStream(stream.get(), 0, 0, 188, &objectID, nullptr), 7);
    EXPECT_EQ(objectID, 3);
    EXPECT_EQ(HNMSPIMPP16PropertyList::shared().resourceUIDFromStream(stream.get(), 0, 0, 172, &objectID, nullptr), 3);
    EXPECT_EQ(objectID, 7);
    EXPECT_EQ(HNMSPIMPP15PropertyList::shared().resourceUIDFromStream(stream.get(), 0, 0, 172, nullptr, nullptr), 3);

    ScopedLogCapture log;
    objectID = 99;
    EXPECT_EQ(HNMSPIMPP14PropertyList::shared().resourceUIDFromStream(stream.get(), 0, 0, 187, &objectID, nullptr), -1);
    EXPECT_EQ(objectID, 99);
    EXPECT_TRUE(log.lines().empty());
}

// The applications 15 and 16 write 172-byte resource items also when they
// save formats 9, 12 and 14, keeping the older layout (UID first).
TEST_F(UIDRules, ResourceMinimumFollowsTheSavingApplication)
{
    const struct {
        const HNMSPIMPPPropertyList* list;
        int32_t appVersion, size, uid;
    } cases[] = {
        {&HNMSPIMPP9PropertyList::shared(), 9, 172, -1},
        {&HNMSPIMPP9PropertyList::shared(), 15, 172, 7},
        {&HNMSPIMPP12PropertyList::shared(), 16, 172, 7},
        {&HNMSPIMPP12PropertyList::shared(), 16, 171, -1},
        {&HNMSPIMPP12PropertyList::shared(), 14, 188, 7},
        {&HNMSPIMPP14PropertyList::shared(), 12, 187, -1},
        {&HNMSPIMPP14PropertyList::shared(), 0, 172, -1},
        {&HNMSPIMPP14PropertyList::shared(), 13, 172, -1},
        {&HNMSPIMPP15PropertyList::shared(), 15, 172, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.list->mppVersion()) + " saved by " + std::to_string(c.appVersion) + ", " +
                     std::to_string(c.size) + " bytes");
        EXPECT_EQ(c.list->resourceUIDFromStream(stream.get(), 0, 0, c.size, nullptr, nullptr, c.appVersion), c.uid);
    }
}

TEST_F(UIDRules, CalendarUIDLiesAtTheVersionsOffsetAndZeroMeansNone)
{
    const auto& v9 = HNMSPIMPP9PropertyList::shared();
    const auto& v15 = HNMSPIMPP15PropertyList::shared();
    EXPECT_EQ(v9.calendarUIDFromStream(stream.get(), 0, 0, 12, nullptr), 7);
    EXPECT_EQ(v15.calendarUIDFromStream(stream.get(), 0, 0, 12, nullptr), 9);
    EXPECT_EQ(v9.calendarUIDFromStream(stream.get(), 0, 0, 11, nullptr), -1);
    EXPECT_EQ(v9.calendarUIDFromStream(stream.get(), 0, 12, 12, nullptr), -1);  // UID field 0
}

TEST_F(UIDRules, AssignmentAndLinkUIDsAreTheItemsFirstInteger)
{
    for (const HNMSPIMPPPropertyList* list : {static_cast<const HNMSPIMPPPropertyList*>(&HNMSPIMPP9PropertyList::shared()),
                                              static_cast<const HNMSPIMPPPropertyList*>(&HNMSPIMPP16PropertyList::shared())}) {
        EXPECT_EQ(list->assignmentUIDFromStream(stream.get(), 0, 8, 0, nullptr), 9);
        EXPECT_EQ(list->constraintUIDFromStream(stream.get(), 0, 4, 20, nullptr), 3);
    }
}

TEST_F(UIDRules, StreamFailuresAreLoggedOnceThroughTheCallerAndSkipTheItem)
{
    auto caller = make<HNMPPDataReader>(stream, "FixedMeta", stream, "FixedData", nullptr);
    const auto& v14 = HNMSPIMPP14PropertyList::shared();
    const auto& v9 = HNMSPIMPP9PropertyList::shared();
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        std::string expectedLine;
    };
    const Case cases[] = {
        {"task seek", [&] { return v14.taskUIDFromStream(stream.get(), 16, -1, 206, 14, nullptr, nullptr, caller.get()); },
         "ERROR: MSPIMPPPropertyList.taskUIDFromStream 6"},
        {"task read", [&] { return v14.taskUIDFromStream(stream.get(), 16, 60, 206, 14, nullptr, nullptr, caller.get()); },
         "ERROR: MSPIMPPPropertyList.taskUIDFromStream 15"},
        {"v9 task read", [&] { return v9.taskUIDFromStream(stream.get(), 16, 62, 240, 9, nullptr, nullptr, caller.get()); },
         "ERROR: MSPIMPP9PropertyList.taskUIDFromStream 15"},
        {"resource read", [&] { return v14.resourceUIDFromStream(stream.get(), 0, 60, 188, nullptr, caller.get()); },
         "ERROR: MSPIMPPPropertyList.resourceUIDFromStream 15"},
        {"calendar seek", [&] { return v14.calendarUIDFromStream(stream.get(), 0, -4, 12, caller.get()); },
         "ERROR: MSPIMPPPropertyList.calendarUIDFromStream 6"},
        {"calendar read", [&] { return v14.calendarUIDFromStream(stream.get(), 0, 62, 12, nullptr); },
         "ERROR: MSPIMPPPropertyList.calendarUIDFromStream 15"},
        {"assignment read", [&] { return v14.assignmentUIDFromStream(stream.get(), 0, 64, 0, caller.get()); },
         "ERROR: MSPIMPPPropertyList.assignmentUIDFromStream 15"},
        {"link seek", [&] { return v14.constraintUIDFromStream(stream.get(), 0, -8, 20, nullptr); },
         "ERROR: MSPIMPPPropertyList.constraintUIDFromStream 6"},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        EXPECT_EQ(c.call(), -1) << c.name;
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].message, c.expectedLine) << c.name;
    }
    // The caller's own error slot is left alone.
    EXPECT_FALSE(caller->error());
}

} // namespace
} // namespace zk
