#pragma once
// The geometry of one dependency line of a Gantt chart, without layers:
// which dependency it shows, between which two rows, where it leaves the
// prerequisite's bar (startX), where its arrow enters the dependent's
// (endX), and its route as start point, end point and polyline. Positions
// sit on half points (floor(x) + 0.5) so that one-point lines fill device
// pixels. Coordinates are the chart's layer space, y downwards.
//
// Ownership: the chart owns its lines and its rows. A line refers to its
// two row ends weakly and each end lists its lines weakly, so neither keeps
// the other (or their layers) alive; prepareForRemoval() takes the line off
// both ends' lists.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace zk {

class ZKDependency;
class ZKGanttCellHost;
class ZKGanttLine;
class ZKTask;

// A row as a dependency line sees it (the Gantt cell answers these).
class ZKGanttLineEnd : public Object {
public:
    virtual Ref<ZKTask> task() const = 0;
    virtual ZKGanttCellHost* ganttView() const = 0;
    virtual Rect barRect() const = 0;
    virtual Rect planRect() const = 0;
    virtual Rect rowRect() const = 0;
    virtual bool isExpanded() const = 0;
    virtual bool isCritical() const = 0;
    virtual bool hasLeftString() const = 0;
    virtual bool hasRightString() const = 0;
    // The width of the bar's end caps (actual and comparison bar), or a
    // negative number when the row has no such bar.
    virtual double barEndingWidth() const = 0;
    virtual double comparisonBarEndingWidth() const = 0;

    void addDependentLine(ZKGanttLine* line);
    void removeDependentLine(ZKGanttLine* line);
    void addPrerequisiteLine(ZKGanttLine* line);
    void removePrerequisiteLine(ZKGanttLine* line);
    // The live lines leaving or entering this row.
    std::vector<Ref<ZKGanttLine>> dependentLines() const;
    std::vector<Ref<ZKGanttLine>> prerequisiteLines() const;

private:
    std::vector<Weak<ZKGanttLine>> dependentLines_;
    std::vector<Weak<ZKGanttLine>> prerequisiteLines_;
};

class ZKGanttLine : public Object {
public:
    // Line types: 0 unchanged (or no comparison shown), 1 new or changed
    // against the baseline (also the line dragged out for a new link), 2
    // only in the baseline.
    ZKGanttLine(Ref<ZKDependency> dependency, ZKGanttLineEnd* prerequisite, ZKGanttLineEnd* dependent, int32_t type);
    ~ZKGanttLine() override;

    const Ref<ZKDependency>& dependency() const { return dependency_; }
    ZKGanttLineEnd* prerequisiteCell() const { return prerequisiteCell_.peek(); }
    ZKGanttLineEnd* dependentCell() const { return dependentCell_.peek(); }
    void setPrerequisiteCell(ZKGanttLineEnd* cell);
    void setDependentCell(ZKGanttLineEnd* cell);
    int32_t lineType() const { return compareType_; }
    void setLineType(int32_t type) { compareType_ = type; }
    double startX() const { return startX_; }
    double endX() const { return endX_; }

    virtual void prepareForRemoval();
    void setNewDependency(Ref<ZKDependency> dependency, int32_t andType);
    virtual void updateFromDependency();
    // The end while a new link is dragged out (no dependent row).
    virtual void setManualEndPoint(Point p);

    Point startPoint() const;
    Point endPoint() const;
    Rect dirtyRect() const;
    bool isCritical() const;
    // The route: 2, 3 or 5 points.
    std::vector<Point> polyline() const;

protected:
    // The rectangle a line attaches to on a row: the comparison bar for a
    // baseline-only line or in plan mode, else the bar.
    Rect attachmentRect(const ZKGanttLineEnd* cell) const;

private:
    double findStartX() const;
    double findEndX() const;

    Ref<ZKDependency> dependency_;
    Weak<ZKGanttLineEnd> prerequisiteCell_;
    Weak<ZKGanttLineEnd> dependentCell_;
    double startX_ = 0.5;
    double endX_ = 0.5;
    double manualEndY_ = 0;
    int32_t compareType_ = 0;
};

} // namespace zk
