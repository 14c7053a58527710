#pragma once
// One resource of the MPP object model and its saved baselines. Work is in
// seconds (a material resource's in its own units), costs and rates in
// currency units, maxUnits a fraction (1.0 = 100 %).

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPCustomField.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPGuid.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMPPCalendar;

struct HNMPPResourceBaseline {
    double work = 0;
    double cost = 0;
    int64_t number = 0;
};

class HNMPPResource {
public:
    HNMPPResource() : GUID(newRandomMPPGuid()) {}
    explicit HNMPPResource(const HNMPPGuid& guid) : GUID(guid) {}

    void setResourceTypeWork() { type = 0, isCostType = false; }
    void setResourceTypeMaterial() { type = 1, isCostType = false; }
    void setResourceTypeCost() { type = 1, isCostType = true; }
    // Whether custom text field k (from 1) holds a non-empty string.
    bool hasCustomFieldText(size_t k) const { return hasCustomText(customFieldsText, k); }
    // Units scaled so that 10000 is 100 %.
    double getMaxUnits() const { return maxUnits * 100 * 100; }

    HNMPPGuid GUID;
    bool isCostType = false;
    uint64_t ID = 0; // 0 marks the placeholder that the writer drops
    std::optional<std::string> name;
    std::optional<std::string> initials;
    double maxUnits = 1;
    double costPerUse = 0;
    double standartRate = 0; // currency units per hour
    uint64_t type = 0;       // 0 work, 1 material (and cost)
    std::optional<std::string> group;
    std::optional<std::string> code;
    std::optional<std::string> emailAddress;
    std::optional<std::string> notes;
    std::optional<SystemDate> availableFromDate;
    std::optional<SystemDate> availableToDate;
    HNMPPCustomFieldValues customFieldsText;
    std::shared_ptr<HNMPPCalendar> calendar;
    std::vector<HNMPPResourceBaseline> baselines;
    std::optional<HNMPPResourceBaseline> baseline0;
    double work = 0, cost = 0, actualWork = 0, actualCost = 0, remainingWork = 0, remainingCost = 0;
    double totalUses = 0, actualUses = 0;
};

} // namespace zk
