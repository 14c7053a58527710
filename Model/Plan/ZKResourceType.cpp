#include "Model/Plan/ZKResourceType.h"

#include "Platform/Foundation/StringTable.h"

#include <array>

namespace zk {

namespace {

struct RankNames {
    const char* localizedNameKey;
    const char* pluralKey;
    const char* archiveName;
};

constexpr std::array<RankNames, 4> rankNames{{
    {"Staff", "Staff", "Staff"},
    {"Equipment", "Equipment", "Equipment"},
    {"Material", "Materials", "Material"},
    {"Group", "Groups", "Group"},
}};

// The four shared types, made together on first use (a thread-safe static).
const std::vector<Ref<ZKResourceType>>& sharedTypes()
{
    static const std::vector<Ref<ZKResourceType>> types = [] {
        std::vector<Ref<ZKResourceType>> made;
        for (uint64_t rank = 0; rank < rankNames.size(); ++rank)
            made.push_back(make<ZKResourceType>(rank));
        return made;
    }();
    return types;
}

} // namespace

const PropertyTable& ZKResourceType::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKResourceType>("ZKResourceType", &VFObject::classPropertyTable())
            .readOnly("rank", &ZKResourceType::rank)
            .readOnly("localizedName", &ZKResourceType::localizedName)
            .readOnly("localizedPluralName", &ZKResourceType::localizedPluralName)
            .readOnly("name", &ZKResourceType::name)
            .build();
    return table;
}

ZKResourceType::ZKResourceType(uint64_t rank) : rank_(rank)
{
    if (rank >= rankNames.size())
        return;
    localizedName_ = localizedString(rankNames[rank].localizedNameKey, "ZarvikModel");
    localizedPluralName_ = localizedString(rankNames[rank].pluralKey, "ZarvikModel");
}

Ref<ZKResourceType> ZKResourceType::staff() { return sharedTypes()[StaffRank]; }
Ref<ZKResourceType> ZKResourceType::equipment() { return sharedTypes()[EquipmentRank]; }
Ref<ZKResourceType> ZKResourceType::material() { return sharedTypes()[MaterialRank]; }
Ref<ZKResourceType> ZKResourceType::group() { return sharedTypes()[GroupRank]; }

Ref<ZKResourceType> ZKResourceType::resourceTypeWithRank(uint64_t rank)
{
    return rank < sharedTypes().size() ? sharedTypes()[rank] : nullptr;
}

const std::vector<Ref<ZKResourceType>>& ZKResourceType::resourceTypesSet() { return sharedTypes(); }

uint64_t ZKResourceType::resourceTypeRankForScriptingType(std::string_view scriptingType)
{
    if (scriptingType == "equipment")
        return EquipmentRank;
    if (scriptingType == "material")
        return MaterialRank;
    if (scriptingType == "resource group")
        return GroupRank;
    return StaffRank;
}

Ref<ZKResourceType> ZKResourceType::resourceTypeWithArchiveName(std::string_view archiveName)
{
    for (uint64_t rank = 0; rank < rankNames.size(); ++rank) {
        if (archiveName == rankNames[rank].archiveName)
            return sharedTypes()[rank];
    }
    return nullptr;
}

std::string ZKResourceType::archiveName() const
{
    return rank_ < rankNames.size() ? rankNames[rank_].archiveName : "";
}

int ZKResourceType::compare(const ZKResourceType& other) const
{
    int order = name().compare(other.name());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace zk
