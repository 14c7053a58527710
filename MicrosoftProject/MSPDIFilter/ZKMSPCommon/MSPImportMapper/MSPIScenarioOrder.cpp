#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIScenarioOrder.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zk {

namespace {

constexpr std::array<std::string_view, 46> kTaskOrder = {
    "title", "type", "schedule-type", "schedule", "split", "splittable", "meeting", "leveled-start",
    "external-dependencies-start", "priority", "effort", "min-estimate", "expected-estimate", "max-estimate",
    "completion-percentage", "effort-done", "locked-start-date", "locked-end-date", "start-constraint-date",
    "end-constraint-date", "start-plan-date", "end-plan-date", "recalculate", "fixed-duration", "static-cost",
    "start-date", "end-date", "duration", "actual-duration", "resource-cost", "total-cost", "cost-done",
    "preleveled-start", "preleveled-finish", "elapsed-leveling-delay", "child-task", "note", "attachment",
    "user-data", "style", "prerequisite-task", "assignment", "start-no-earlier-than", "end-no-earlier-than",
    "start-no-later-than", "end-no-later-than"};

constexpr std::array<std::string_view, 14> kResourceOrder = {
    "name", "type", "note", "attachment", "user-data", "style", "cost-per-use", "cost-per-hour", "units-available",
    "efficiency", "address-book-uid", "schedule", "email-address", "child-resource"};

template <size_t N>
size_t rank(const std::array<std::string_view, N>& order, const std::string& name)
{
    auto found = std::find(order.begin(), order.end(), name);
    return size_t(found - order.begin());
}

template <size_t N>
void orderChildren(HNMSPCXMLElement& element, const std::array<std::string_view, N>& order)
{
    struct Group {
        std::vector<Ref<HNMSPCXMLNode>> nodes;
        size_t rank;
    };
    std::vector<Group> groups;
    std::vector<Ref<HNMSPCXMLNode>> pending;
    bool sorted = true;
    size_t last = 0;
    for (const Ref<HNMSPCXMLNode>& child : element.children()) {
        pending.push_back(child);
        if (child->kind() != HNMSPCXMLElementKind)
            continue;
        size_t position = rank(order, child->name());
        sorted = sorted && position >= last;
        last = position;
        groups.push_back({std::move(pending), position});
        pending.clear();
    }
    if (sorted)
        return;
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.rank < b.rank; });
    std::vector<Ref<HNMSPCXMLNode>> children;
    for (Group& group : groups)
        children.insert(children.end(), group.nodes.begin(), group.nodes.end());
    children.insert(children.end(), pending.begin(), pending.end());
    element.setChildren(children);
}

} // namespace

void mspOrderScenarioChildren(HNMSPCXMLElement& scenario)
{
    for (const Ref<HNMSPCXMLElement>& task : scenario.elementsForName("task"))
        orderChildren(*task, kTaskOrder);
    for (const Ref<HNMSPCXMLElement>& resource : scenario.elementsForName("resource"))
        orderChildren(*resource, kResourceOrder);
}

} // namespace zk
