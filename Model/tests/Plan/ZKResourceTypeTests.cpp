#include "Model/Plan/ZKResourceType.h"

#include "Platform/Foundation/StringTable.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(ZKResourceTypeTests, FourSharedTypesByRank)
{
    const std::vector<Ref<ZKResourceType>>& all = ZKResourceType::resourceTypesSet();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(ZKResourceType::staff().get(), all[0].get());
    EXPECT_EQ(ZKResourceType::equipment().get(), all[1].get());
    EXPECT_EQ(ZKResourceType::material().get(), all[2].get());
    EXPECT_EQ(ZKResourceType::group().get(), all[3].get());
    for (uint64_t rank = 0; rank < 4; ++rank) {
        EXPECT_EQ(all[rank]->rank(), rank);
        EXPECT_EQ(ZKResourceType::resourceTypeWithRank(rank).get(), all[rank].get());
    }
    EXPECT_FALSE(ZKResourceType::resourceTypeWithRank(4));
    EXPECT_FALSE(ZKResourceType::resourceTypeWithRank(UINT64_MAX));
}

TEST(ZKResourceTypeTests, KindPredicates)
{
    struct Case {
        Ref<ZKResourceType> type;
        bool staff, equipment, material, group, staffOrGroup;
    };
    const Case cases[] = {
        {ZKResourceType::staff(), true, false, false, false, true},
        {ZKResourceType::equipment(), false, true, false, false, false},
        {ZKResourceType::material(), false, false, true, false, false},
        {ZKResourceType::group(), false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->rank());
        EXPECT_EQ(c.type->isStaff(), c.staff);
        EXPECT_EQ(c.type->isEquipment(), c.equipment);
        EXPECT_EQ(c.type->isMaterial(), c.material);
        EXPECT_EQ(c.type->isGroup(), c.group);
        EXPECT_EQ(c.type->isStaffOrGroup(), c.staffOrGroup);
    }
}

TEST(ZKResourceTypeTests, NamesAndArchiveNames)
{
    EXPECT_EQ(ZKResourceType::staff()->localizedName(), localizedString("Staff", "ZarvikModel"));
    EXPECT_EQ(ZKResourceType::staff()->localizedPluralName(), localizedString("Staff", "ZarvikModel"));
    EXPECT_EQ(ZKResourceType::material()->localizedPluralName(), localizedString("Materials", "ZarvikModel"));
    EXPECT_EQ(ZKResourceType::group()->localizedPluralName(), localizedString("Groups", "ZarvikModel"));
    EXPECT_EQ(ZKResourceType::equipment()->name(), ZKResourceType::equipment()->localizedName());
    EXPECT_EQ(ZKResourceType::equipment()->description(), ZKResourceType::equipment()->localizedName());
    EXPECT_EQ(ZKResourceType::group()->valueForKey("name"), Value(ZKResourceType::group()->localizedName()));

    ZKResourceType unknown(7);
    EXPECT_EQ(unknown.rank(), 7u);
    EXPECT_EQ(unknown.localizedName(), "");

    for (const Ref<ZKResourceType>& type : ZKResourceType::resourceTypesSet())
        EXPECT_EQ(ZKResourceType::resourceTypeWithArchiveName(type->archiveName()).get(), type.get());
    EXPECT_EQ(ZKResourceType::material()->archiveName(), "Material");
    EXPECT_FALSE(ZKResourceType::resourceTypeWithArchiveName("Materials"));
    EXPECT_FALSE(ZKResourceType::resourceTypeWithArchiveName("staff"));

    EXPECT_EQ(ZKResourceType::equipment()->compare(*ZKResourceType::staff()), -1);
    EXPECT_EQ(ZKResourceType::staff()->compare(*ZKResourceType::group()), 1);
    EXPECT_EQ(ZKResourceType::group()->compare(*ZKResourceType::group()), 0);
}

TEST(ZKResourceTypeTests, ScriptingTypes)
{
    const std::pair<const char*, uint64_t> cases[] = {
        {"equipment", 1}, {"material", 2}, {"resource group", 3},
        {"Equipment", 0}, {"staff", 0}, {"", 0}, {"group", 0},
    };
    for (const auto& [text, rank] : cases)
        EXPECT_EQ(ZKResourceType::resourceTypeRankForScriptingType(text), rank) << text;
}

} // namespace
} // namespace zk
