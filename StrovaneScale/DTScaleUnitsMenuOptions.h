#pragma once
// The scale's units offered in menus and pop-ups, as data that the window
// layer turns into its own menu items.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

enum class ScaleOptionsType : uint32_t { Imperial = 0, Metric = 1, Typographic = 2 };

struct ScaleUnitMenuItem {
    std::string title;
    int64_t tag = -1; // the unit code; -1 for separators and the footnote
    bool separator = false;
    bool on = false; // the current selection
};

class DTScaleUnitsMenuOptions {
public:
    // The units of a group in menu order; none for an unknown raw value.
    static std::optional<std::vector<uint64_t>> unitsForOptionsType(uint32_t rawType);
    static std::string explanatoryFootnote();
    // The unit's localized name ("" without one), with "*" for the units
    // that print true to size.
    static std::string menuStringForUnit(uint64_t unit);
    // A menu: typographic, metric, imperial, each followed by a separator,
    // then the footnote (tag -1).
    static std::string menuTitle();
    static std::vector<ScaleUnitMenuItem> menuItems(uint64_t currentSelection);
    // The same units for a pop-up: after each group an empty item tagged -1,
    // then the footnote.
    static std::vector<ScaleUnitMenuItem> popUpItems();
};

} // namespace zk
