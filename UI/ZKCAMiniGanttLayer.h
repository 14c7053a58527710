#pragma once
// Two small self-contained layers.
//
// ZKCAMiniGanttLayer draws a whole scenario as a miniature Gantt chart: one
// thin bar per ordinary task, stacked in outline order, each from the start
// of its start day to the end of its end day, with its finished part drawn
// over it. It lays its bars out again whenever the scenario reports new
// task dates; bar layers are reused across layouts.
//
// ZKCADisclosureLayer is a disclosure triangle with a light-to-dark gray
// gradient, pointing right when collapsed and down when expanded.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Layers/Layer.h"

#include <optional>
#include <vector>

namespace zk {

class ZKScenario;
class ZKVisualScale;

class ZKCAMiniGanttLayer final : public Layer {
public:
    ZKCAMiniGanttLayer() = default;
    ~ZKCAMiniGanttLayer() override;

    ZKScenario* scenario() const { return scenario_.get(); }
    void setScenario(Ref<ZKScenario> scenario);
    bool showCriticalPath() const { return showCriticalPath_; }
    void setShowCriticalPath(bool show);
    void setFixedBarColor(std::optional<RGBAColor> color);
    void setFixedCompletionColor(std::optional<RGBAColor> color);
    ZKVisualScale* scale() const { return scale_.get(); }
    void setScale(Ref<ZKVisualScale> scale) { scale_ = std::move(scale); }

    void layoutSublayers() override;
    // Every bar and completion layer made so far.
    const std::vector<Ref<Layer>>& barLayers() const { return barLayers_; }

private:
    std::vector<Ref<Layer>> barLayers_;
    bool showCriticalPath_ = false;
    Ref<ZKVisualScale> scale_;
    Ref<ZKScenario> scenario_;
    std::optional<RGBAColor> fixedBarColor_, fixedCompletionColor_;
    NotificationCenter::Token datesToken_ = 0;
};

class ZKCADisclosureLayer final : public Layer {
public:
    ZKCADisclosureLayer();
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // A new image of the triangle (20 × 20 points) at the default scale.
    static Ref<Image> newImageForCollapsed(bool collapsed);

private:
    bool expanded_ = false;
};

} // namespace zk
