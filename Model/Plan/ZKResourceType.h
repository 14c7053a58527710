#pragma once
// The kind of a resource: staff, equipment, material or group. Exactly four
// resource types exist in a process, made together on first use and shared
// by every resource; compare them by identity or by rank. They never change,
// so any thread may read them.

#include "Platform/Foundation/VFObject.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKResourceType : public VFObject {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    enum Rank : uint64_t { StaffRank = 0, EquipmentRank = 1, MaterialRank = 2, GroupRank = 3 };

    static Ref<ZKResourceType> staff();
    static Ref<ZKResourceType> equipment();
    static Ref<ZKResourceType> material();
    static Ref<ZKResourceType> group();
    // The shared type of ranks 0 to 3; null for any other rank.
    static Ref<ZKResourceType> resourceTypeWithRank(uint64_t rank);
    // The four shared types, by rank.
    static const std::vector<Ref<ZKResourceType>>& resourceTypesSet();

    // 1 for "equipment", 2 for "material", 3 for "resource group", 0 (staff)
    // for any other text; the scripting layer names kinds this way.
    static uint64_t resourceTypeRankForScriptingType(std::string_view scriptingType);

    // The names of plan files: "Staff", "Equipment", "Material", "Group".
    // resourceTypeWithArchiveName answers null for any other name.
    static Ref<ZKResourceType> resourceTypeWithArchiveName(std::string_view archiveName);
    std::string archiveName() const;

    uint64_t rank() const { return rank_; }
    // From the string table "ZarvikModel"; empty for a rank above 3.
    const std::string& localizedName() const { return localizedName_; }
    const std::string& localizedPluralName() const { return localizedPluralName_; }
    const std::string& name() const { return localizedName_; }
    const std::string& description() const { return localizedName_; }

    bool isStaff() const { return rank_ == StaffRank; }
    bool isEquipment() const { return rank_ == EquipmentRank; }
    bool isMaterial() const { return rank_ == MaterialRank; }
    bool isGroup() const { return rank_ == GroupRank; }
    bool isStaffOrGroup() const { return isStaff() || isGroup(); }

    // -1, 0 or 1: the names in byte order.
    int compare(const ZKResourceType& other) const;

    // Stores the rank and looks up the names; a rank above 3 gets no names.
    // Only the four shared types should exist; this is public for make<>.
    explicit ZKResourceType(uint64_t rank);

private:
    uint64_t rank_;
    std::string localizedName_;
    std::string localizedPluralName_;
};

} // namespace zk
