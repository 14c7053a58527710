#pragma once
// The root layer of the network diagram. It keeps one node (ZKCAPertCell)
// for every shown task, the node selection, the rubber band and the line
// dragged out to make a new dependency; collapses and expands groups;
// inserts new tasks beside the selection; moves the selection with the
// arrow keys; and writes the graph as DOT text for the layout service. The
// view places the nodes from the layout and then asks for the lines
// (updateLines()).
//
// Canvas coordinates are the view's (y down); the nodes and the other
// sublayers are in content coordinates, which the sublayer transform (the
// zoom) maps to canvas coordinates. Changes are announced with the
// notifications "ZKCAPertCanvasSelectionDidChange" and
// "ZKCAPertCanvasConnectionsDidChange". Main thread only.

#include "Model/Plan/ZKTask.h"
#include "Model/ViewState/ZKPertTableStyle.h"
#include "Platform/Layers/Layer.h"
#include "UI/ZKCAPertCell.h"
#include "UI/ZKPertGraph.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace zk {

class ZKScenario;

class ZKCAPertCanvas final : public Layer {
public:
    static constexpr const char* selectionDidChangeNotification = "ZKCAPertCanvasSelectionDidChange";
    static constexpr const char* connectionsDidChangeNotification = "ZKCAPertCanvasConnectionsDidChange";
    enum Direction { Left = 0, Down = 1, Right = 2, Up = 3 };

    ZKCAPertCanvas();
    ~ZKCAPertCanvas() override;

    const Ref<ZKScenario>& scenario() const { return scenario_; }
    void setScenario(Ref<ZKScenario> scenario) { scenario_ = std::move(scenario); }
    // The view's task filter; null shows every task. Applies at once.
    void setFilterPredicate(ZKTask::TaskFilter filter);
    const Ref<ZKPertTableStyle>& taskTableStyle() const { return taskTableStyle_; }
    const Ref<ZKPertTableStyle>& milestoneTableStyle() const { return milestoneTableStyle_; }
    const Ref<ZKPertTableStyle>& groupTableStyle() const { return groupTableStyle_; }
    void setTaskTableStyle(Ref<ZKPertTableStyle> style);
    void setMilestoneTableStyle(Ref<ZKPertTableStyle> style);
    void setGroupTableStyle(Ref<ZKPertTableStyle> style);
    bool showCriticalPath() const { return showCriticalPath_; }
    void setShowCriticalPath(bool show);
    bool clusterGroups() const { return clusterGroups_; }
    void setClusterGroups(bool cluster) { clusterGroups_ = cluster; }
    // Whether the diagram has the keyboard focus (selected nodes then tint
    // their table).
    bool hasFocus() const { return hasFocus_; }
    void setHasFocus(bool focus) { hasFocus_ = focus; }

    // Which tasks get a node: the filter and the collapsed groups.
    const ZKTask::TaskFilter& visiblePredicate();
    // Brings the nodes of a task and its descendants in line with the
    // predicate; true when a node was added or removed.
    bool updateCellForTask(const ZKTask& task);
    // Deferred to a later turn of the run loop, coalesced.
    void cellsDidChange();
    void connectionsDidChange();

    void addCell(const Ref<ZKCAPertCell>& cell);
    void removeCell(ZKCAPertCell* cell);
    void removeAllCells();
    ZKCAPertCell* cellForTask(const ZKTask& task) const;
    // The start nodes, in the order they were added.
    std::vector<ZKCAPertCell*> allCells() const;
    // The node (a group's start node also for its end node) under a canvas
    // point, or null.
    ZKCAPertCell* cellAtPoint(Point p) const;
    long indexOfValueInCell(ZKCAPertCell* cell, Point p) const;

    ZKCAPertCell* selectedCell() const;
    std::vector<ZKCAPertCell*> selectedCells() const;
    void setSelectedCell(ZKCAPertCell* cell);
    void selectCell(ZKCAPertCell* cell);
    void deselectCell(ZKCAPertCell* cell);
    void deselectAll();

    // A new task beside the selection, depending on the selected tasks.
    Ref<ZKTask> addNewTaskOfType(uint64_t type);
    ZKCAPertCell* cellInDirection(Direction direction) const;
    void changeSelectionInDirection(Direction direction);

    bool isCollapsed(const ZKTask& task) const;
    void collapseGroup(const ZKTask& task);
    void expandGroup(const ZKTask& task);
    const std::set<int64_t>& collapsedGroupIds() const { return collapsedGroupIds_; }

    Point convertPointFromViewToSublayers(Point p) const;
    Point convertPointFromSublayersToView(Point p) const;

    void beginSelectionRectAtPoint(Point p);
    void continueSelectionRectAtPoint(Point p);
    void endSelectionRectAtPoint(Point p);
    Layer* selectionRect() const { return selectionRect_.get(); }

    void beginConnectionFromCell(ZKCAPertCell* origin);
    void continueConnectionAtPoint(Point p);
    void endConnectionAtPoint(Point p);
    void connectionCancelled();
    Layer* connectionLayer() const { return connectionLayer_.get(); }
    ZKCAPertCell* connectionDestination() const { return connectionDestination_.get(); }

    // Redraws every connection line for the nodes' current places.
    void updateLines();
    // The graph for the layout service; also records each node's siblings
    // before and after it, which updateLines() reads.
    std::string graphAsDOT();

    void updateAppearanceForAllTasks();

private:
    class GraphCells;
    Point centerOfCell(ZKCAPertCell* cell);
    void updateConnections();
    void updateStylesForAllTasks();
    void selectionChanged();
    void stopObservingUndisplayed();

    std::vector<Ref<ZKCAPertCell>> cells_;
    std::unordered_map<const ZKTask*, ZKCAPertCell*> cellIndex_;
    std::vector<Weak<ZKCAPertCell>> selected_;
    std::unordered_map<const ZKTask*, std::pair<Ref<ZKTask>, KeyValueObserverToken>> undisplayed_;
    bool willUpdateAppearance_ = false, willUpdateConnections_ = false, willUpdateStyles_ = false;
    Ref<Layer> selectionRect_, connectionLayer_;
    Ref<ZKCAPertCell> connectionOrigin_, connectionDestination_;
    std::optional<ZKTask::TaskFilter> cachedVisibility_;
    bool showCriticalPath_ = false;
    bool clusterGroups_ = false;
    bool hasFocus_ = false;
    Ref<ZKScenario> scenario_;
    ZKTask::TaskFilter filter_;
    std::set<int64_t> collapsedGroupIds_;
    Ref<ZKPertTableStyle> taskTableStyle_, milestoneTableStyle_, groupTableStyle_;
};

} // namespace zk
