#pragma once
// The row handle of the planning views: the outline handle with a milestone
// form (a small diamond for milestone rows) and a switch that keeps it out
// of printed and other vector output (the Gantt chart's group handles).

#include "UI/TYHandleLayer.h"

namespace zk {

class ZKHandleLayer final : public TYHandleLayer {
public:
    bool milestone() const { return milestone_; }
    void setMilestone(bool milestone);
    bool dontPrint() const { return dontPrint_; }
    void setDontPrint(bool dontPrint) { dontPrint_ = dontPrint; }

    TYHandleGeometry geometryForCurrentState() const override;
    const TYHandleImage* staticImageForCurrentValues() const override;
    void display() override;
    bool drawInVectorContext(DrawingContext& context) override;

private:
    bool milestone_ = false;
    bool dontPrint_ = false;
};

} // namespace zk
