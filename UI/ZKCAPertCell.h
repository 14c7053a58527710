#pragma once
// One node of the network diagram. The node is a small tree of layers
// rooted at its table layer, which the canvas shows: the task's title over
// a table of label and value rows laid out by a node table style, inside an
// outline whose shape tells the kind of task (a rounded box for tasks and
// hammocks, a box with pointed ends for milestones, and for a group two
// bracket-shaped nodes: its start node and an end node owned by it).
// Selection, hover, focus and the critical path show in colours derived
// from the task's bar fill colour.
//
// The node also draws the connection lines arriving at it (one gradient
// layer per source node, in the canvas) and the short stems on its sides;
// the canvas rebuilds them in three passes after every layout.
//
// Ownership: the canvas owns its start nodes, a group's start node owns its
// end node. Nodes refer to each other and to the canvas weakly (the canvas
// is their table layer's superlayer), so no cycle keeps layers alive.

#include "Model/Plan/ZKTask.h"
#include "Model/ViewState/ZKPertTableStyle.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/ShapeLayer.h"
#include "Platform/Style/VSStyleListener.h"
#include "UI/ZKPertGraph.h"

#include <map>
#include <vector>

namespace zk {

class Image;
class VSStyle;
class ZKCAPertCanvas;

class ZKCAPertCell final : public LayerDelegate, public VSStyleListener {
public:
    static constexpr double boxCornerRadius = 4;
    static constexpr double milestoneAngleBracketWidth = 10;

    ZKCAPertCell(Ref<ZKTask> task, int cellType);
    ~ZKCAPertCell() override;

    const Ref<ZKTask>& task() const { return task_; }
    int cellType() const { return flags_.cellType; }
    // The DOT run's record of siblings before and after the task.
    ZKPertCellFlags& flags() { return flags_; }
    ZKCAPertCell* startCell() const { return startCell_.peek(); }
    // A group start node's end node, made on first request; other kinds of
    // node drop theirs and answer null.
    ZKCAPertCell* endCell();
    ZKCAPertCell* existingEndCell() const { return endCell_.get(); }

    // The canvas showing the node, or null.
    ZKCAPertCanvas* canvas() const;
    Layer* tableLayer();
    ShapeLayer* boxLayer() const { return box_.get(); }
    ShapeLayer* nameBackground() const { return nameBackground_.get(); }
    ShapeLayer* boxBackgroundLayer() const { return boxBackground_.get(); }
    ShapeLayer* criticalPathLayer() const { return ring_.get(); }
    ShapeLayer* groupHoverIndicator() const { return groupIndicator_.get(); }
    const std::vector<Ref<Layer>>& labelLayers() const { return labels_; }
    const std::vector<Ref<Layer>>& valueLayers() const { return values_; }
    std::string valueString(size_t index) const { return index < valueStrings_.size() ? valueStrings_[index] : ""; }
    double maxLabelWidth() const { return maxLabelWidth_; }

    const Ref<ZKPertTableStyle>& tableStyle() const { return tableStyle_; }
    void setTableStyle(const Ref<ZKPertTableStyle>& style);
    // The kind and style from the canvas, for the task as it is now.
    void updateTableStyle();
    void updateTableLayer();
    void updateTableColors();
    double nameLayerHeight();
    double tableLayerHeight();
    double overrideNameHeight() const { return overrideNameHeight_; }
    void setOverrideNameHeight(double height) { overrideNameHeight_ = height; }

    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected);
    bool isHovering() const { return hovering_; }
    void setIsHovering(bool hovering);
    bool hasChild() const { return hasChild_; }
    void setHasChild(bool flag) { hasChild_ = flag; }

    // The outline's box in canvas coordinates; zero while off the canvas.
    Rect bounds() const;
    RGBAColor taskFillColor() const;
    bool isPointInGroupIndicator(Point tablePoint) const;
    // The highest row index whose value contains the point; -1 for none.
    long indexForValueAtPoint(Point tablePoint) const;
    // "Label: value" of the table cell under a canvas point, with the
    // cell's rectangle; empty over the title or blank space.
    std::string mouseTipTitleForPoint(Point canvasPoint, Rect* validRect = nullptr);

    // Connection lines and stems.
    Layer* headConnectionStem();
    Layer* tailConnectionStem();
    Point leftConnectionPoint() const;
    Point rightConnectionPoint() const;
    Point leftConnectionPointForPresentation() const;
    Point rightConnectionPointForPresentation() const;
    bool hasBeenAddedToCanvas() const;
    // The line arriving from a source node, or null.
    GradientLayer* connectionFromCell(const ZKCAPertCell* source) const;
    std::vector<ZKCAPertCell*> connectionSources() const;
    std::vector<ZKCAPertCell*> reverseConnections() const;
    void updateConnectionStems();
    void updateConnectionLines();
    void connectGroupToEndCellDirectlyIfNeeded();
    void cleanupOldConnectionLines();
    void cleanupConnectionToCell(ZKCAPertCell* source);
    void removeFromCanvas();

    // Places a line layer from `start` to `end`, 13 points clear of both
    // nodes; 4 points thick when selected, else 2.
    static void configureConnection(Layer& line, Point start, Point end, bool selected);
    // Three dots on white: the tag of a line through hidden tasks.
    static Ref<Image> newDottedContentImage(double scale, const RGBAColor& color);

    // The window moved to a screen of another scale: the text layers are
    // made again at the new one.
    void contentsScaleDidChange(double scale);

    // LayerDelegate
    void layoutSublayers(Layer& layer) override;
    // VSStyleListener
    void styleDidChange(VSStyle& style, const VSStyleChangedKeys& change) override;

private:
    void setEndCell(Ref<ZKCAPertCell> cell);
    void resetBoxPath(ShapeLayer& layer, double outset);
    void resetGroupIndicator();
    void resetNameBackgroundPath();
    void applyText(size_t index);
    void taskDidChange(const std::string& keyPath);
    void valueDidChange(const std::string& keyPath);
    void connectionLineFromCell(ZKCAPertCell* source, bool implicit);
    void colorConnection(GradientLayer& line, ZKCAPertCell* source);
    void updateConnectionColorForCell(ZKCAPertCell* source);
    void resizeConnectionLayerForCell(ZKCAPertCell* source);
    void updateStemWidth();
    void addReverseConnection(ZKCAPertCell* cell);
    void removeReverseConnection(ZKCAPertCell* cell);
    Point connectionPoint(const Layer& layer, bool right) const;

    struct Line {
        Weak<ZKCAPertCell> source;
        Ref<GradientLayer> layer;
    };

    Ref<ZKTask> task_;
    Ref<VSStyle> style_;
    ZKPertCellFlags flags_;
    Ref<ZKCAPertCell> endCell_;
    Weak<ZKCAPertCell> startCell_;
    std::vector<Ref<Layer>> labels_;
    std::vector<Ref<Layer>> values_;
    std::vector<std::string> labelStrings_;
    std::vector<std::string> valueStrings_;
    std::map<std::string, size_t> valueIndexByKeyPath_;
    std::vector<KeyValueObserverToken> styleObservations_;
    std::vector<KeyValueObserverToken> taskObservations_;
    std::map<const ZKCAPertCell*, Line> connections_;  // by source node
    std::vector<Weak<ZKCAPertCell>> reverseConnections_;
    double maxLabelWidth_ = 0;
    bool selected_ = false;
    bool hovering_ = false;
    bool hasChild_ = false;
    Ref<ZKPertTableStyle> tableStyle_;
    Ref<Layer> tableLayer_;
    double overrideNameHeight_ = 0;
    Ref<ShapeLayer> box_, boxBackground_, nameBackground_, ring_, groupIndicator_;
    Ref<Layer> headStem_, tailStem_;
};

} // namespace zk
