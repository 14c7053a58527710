#include "StrovaneScale/DTScaleUnitsMenuOptions.h"

#include "StrovaneScale/DTScale.h"

namespace zk {

namespace {

constexpr uint32_t menuGroupOrder[] = {2, 1, 0};

} // namespace

std::optional<std::vector<uint64_t>> DTScaleUnitsMenuOptions::unitsForOptionsType(uint32_t rawType)
{
    switch (rawType) {
    case 0: return std::vector<uint64_t>{3, 1, 2, 4, 5, 6, 7};
    case 1: return std::vector<uint64_t>{12, 13, 14, 15};
    case 2: return std::vector<uint64_t>{8, 9, 10};
    default: return std::nullopt;
    }
}

std::string DTScaleUnitsMenuOptions::explanatoryFootnote()
{
    return DTScale::explanatoryUnitsFootnoteString();
}

std::string DTScaleUnitsMenuOptions::menuStringForUnit(uint64_t unit)
{
    std::string title = nameForUnits(unit).value_or("");
    if (unit == 1 || unit == 9 || unit == 13)
        title += "*";
    return title;
}

std::string DTScaleUnitsMenuOptions::menuTitle()
{
    return DTScale::unitMenuTitle();
}

std::vector<ScaleUnitMenuItem> DTScaleUnitsMenuOptions::menuItems(uint64_t currentSelection)
{
    std::vector<ScaleUnitMenuItem> items;
    for (uint32_t group : menuGroupOrder) {
        std::vector<uint64_t> units = *unitsForOptionsType(group);
        for (uint64_t unit : units)
            items.push_back({menuStringForUnit(unit), int64_t(unit), false, unit == currentSelection});
        items.push_back({"", -1, true, false});
    }
    items.push_back({explanatoryFootnote(), -1, false, false});
    return items;
}

std::vector<ScaleUnitMenuItem> DTScaleUnitsMenuOptions::popUpItems()
{
    std::vector<ScaleUnitMenuItem> items;
    for (uint32_t group : menuGroupOrder) {
        std::vector<uint64_t> units = *unitsForOptionsType(group);
        for (uint64_t unit : units)
            items.push_back({menuStringForUnit(unit), int64_t(unit), false, false});
        items.push_back({"", -1, false, false});
    }
    items.push_back({explanatoryFootnote(), -1, false, false});
    return items;
}

} // namespace zk
