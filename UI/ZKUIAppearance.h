#pragma once
// Read-only appearance values of the chart layers, shared by every layer of
// the library. The values are this library's own design choices.

namespace zk {

struct ZKUIAppearance {
    double taskBarRoundedProportion = 0.25;
    bool strokeBarOutlines = true;
    double highlightOutlineAlpha = 0.6;
    double shadowOutlineAlpha = 0.3;
    // Factor on the brightness of a fill colour for its derived outline.
    double outlineReducedBrightnessPercentage = 0.75;
    bool strokeGroupShadingOutlines = true;
    bool roundGroupShadingBottomCorners = true;
    double dependencyLineThickness = 1;
    bool dependencyArrowFilled = true;
    double dependencyArrowGapToTarget = 1;

    static const ZKUIAppearance& appearance()
    {
        static const ZKUIAppearance shared;
        return shared;
    }
};

} // namespace zk
