#pragma once
// One resource of a plan: staff, equipment, material or a group of
// resources. Resources hang below their scenario's hidden root resource
// (identifier -1), whose schedule is the plan's own work schedule. Every
// resource owns a work schedule and is its delegate; a member's schedule
// inherits from its group's.
//
// This is the resource's first share: name, type, capacity values and costs
// as stored values, e-mail address, schedule wiring and the hooks through
// which it joins and leaves its scenario. Still to come, in the order of the
// fields below: the group rules of capacity and costs with their notices,
// the address-book link and picture, assignments with their assigned-date
// indexes and levelling copies, external assignment sets, the schedule's
// calendars as attribute texts, the XML form (the copy then goes through
// it), comparators, URLs, anonymising and the attribute identifiers.
//
// Main thread only.

#include "Model/ZKProjectItem.h"
#include "Model/ZKResourceType.h"
#include "Model/ZKSchedule.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKScenario;

class ZKResource : public ZKProjectItem, public ZKScheduleDelegate {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    // Staff, full capacity (units and efficiency 1.0), no costs, an empty
    // name and a new schedule of its own; no scenario, identifier 0.
    ZKResource();
    ~ZKResource() override;

    // A new resource with this resource's values and a copy of its schedule
    // and of its member resources, belonging to no scenario.
    Ref<ZKResource> copy() const;

    // --- Name and descriptions
    const std::string& name() const { return name_; }
    // Braces and brackets become parentheses and ";" a ","; undoable.
    void setName(const std::string& name);
    std::string title() const override { return name_; }
    void setTitle(const std::string& title) override { setName(title); }
    std::string objectDescription() const override;
    std::string attachmentSubdirectoryName() const override;
    std::string subclassLocalizedTypeForUndo() const override;
    // The stored address; none when none was set.
    const std::optional<std::string>& emailAddress() const { return emailAddress_; }
    // Undoable ("Address"); nothing for an equal address.
    void setEmailAddress(const std::optional<std::string>& address);

    // --- Services of the scenario
    UndoManager* undoManager() const override;
    VDDifferenceEngine* differenceEngine() const override;
    std::vector<std::string> userDataKeys() const override;
    KeySet userDataKeySet() const override;

    // --- Type
    Ref<ZKResourceType> resourceType() const { return nonretainedResourceType_.lock(); }
    // Nothing for the current type or for a group with members; undoable
    // ("Change Resource Type"). A group has a children list, any other type
    // none; a material has no units available.
    void setResourceType(const Ref<ZKResourceType>& type);
    uint64_t resourceTypeRank() const;
    // A rank without a type gives the resource no type.
    void setResourceTypeRank(uint64_t rank);
    void setIsGroup(bool isGroup) override;
    bool isStaff() const;
    bool isEquipment() const;
    bool isMaterial() const;
    bool isStaffOrGroup() const;

    // --- Capacity and costs (stored values)
    double unitsAvailable() const { return unitsAvailable_; }
    double efficiency() const { return efficiency_; }
    double costPerUse() const { return costPerUse_; }
    double costPerHour() const { return costPerHour_; }
    // A group with members: when any member does; otherwise an efficiency
    // above 0 and a type other than material.
    bool doesContributeEffort() const;

    // --- Hierarchy
    Ref<ZKResource> parentResource() const;
    std::vector<Ref<ZKResource>> childResources() const;
    // The leaf descendants; the resource itself when it has no members.
    std::vector<Ref<ZKResource>> leafResources() const;
    // The first direct member of that name.
    Ref<ZKResource> childResourceWithName(const std::string& name) const;
    // This resource when it has that name and a parent (the root resource is
    // never answered), else the first match depth first among the members.
    Ref<ZKResource> findResourceWithName(const std::string& name) const;
    // The leaves that are not materials and have units available, and,
    // after their members, the groups with a parent that include one.
    std::vector<Ref<ZKResource>> allResourcesToIncludeInLeveling() const;

    // --- Placement
    // Joins or leaves a scenario with every member, telling both scenarios.
    void setScenario(ZKScenario* scenario) override;

    // --- Schedule
    const Ref<ZKSchedule>& schedule() const { return schedule_; }
    // Takes a copy of the schedule as its own (the inheritance is kept).
    void copySchedule(const ZKSchedule& schedule);

    // ZKScheduleDelegate
    UndoManager* undoManagerForSchedule(ZKSchedule* schedule) override;
    void scheduleWillChange() override;
    void scheduleDidChange() override;
    unsigned scheduleGranularity() override;
    std::vector<Ref<ZKSchedule>> childSchedules() override;
    Ref<ZKDateTime> scenarioStartDate() override;

protected:
    // The base's, then the schedule inherits the new parent's schedule.
    void setParent(ZKProjectItem* parent) override;

private:
    void setSchedule(Ref<ZKSchedule> schedule);
    void storeResourceType(const Ref<ZKResourceType>& type);
    void setUnitsAvailable(double units);
    void addLevelingResources(std::vector<Ref<ZKResource>>& list) const;

    double unitsAvailable_ = 1.0;
    double efficiency_ = 1.0;
    double costPerUse_ = 0;
    double costPerHour_ = 0;
    std::string name_;
    Weak<ZKResourceType> nonretainedResourceType_;
    Ref<ZKSchedule> schedule_;
    std::optional<std::string> emailAddress_;
};

} // namespace zk
