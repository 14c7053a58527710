#pragma once
// One task row of a Gantt-like chart: the horizontal geometry of everything
// the row draws (bar, comparison bar, labels, markers) as extents in the
// chart's layer space, the vertical geometry handed down by the outline
// row, the three labels, and a small tree of layers that the row hangs in
// the chart's layer. The chart is reached only through ZKGanttCellHost,
// which maps dates to positions and receives update requests.
//
// A split task is drawn by subcells, one per chunk, owned by the task's
// cell; they put their layers into the owner's layer.
//
// Ownership: the cell holds its task, style, subcells, labels and layers;
// the host and the outline row weakly. Dependency lines are listed weakly
// (ZKGanttLineEnd), so lines and cells never keep each other alive.
// Main thread only.

#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Style/VSStyleListener.h"
#include "UI/VFExtent.h"
#include "UI/ZKGanttLabel.h"
#include "UI/ZKGanttCellHost.h"
#include "UI/ZKGanttLine.h"
#include "UI/ZKGanttRowLayers.h"
#include "UI/ZKUITaskAccessibilityElement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk {

class VSStyle;
class ZKCAGroupShadingLayer;
class ZKCAMonteCarloFrameLayer;
class ZKHandleLayer;

// The outline row a cell belongs to, as far as the cell asks.
class ZKGanttOutlineRow : public Object {
public:
    virtual bool isExpanded() const = 0;
};

class ZKCAGanttCell : public ZKGanttLineEnd, public VSStyleListener {
public:
    explicit ZKCAGanttCell(ZKGanttCellHost* host);
    ~ZKCAGanttCell() override;

    // --- Class-wide drawing settings (the defaults are what runs)
    struct DrawingSettings {
        int32_t constraintDrawingStyle = 1;
        // 1: an expanded group's bar sits at the bottom of its row.
        int32_t groupDrawingStyle = 0;
        // Non-zero: selection shown by the row band instead of a layer.
        int32_t selectionDrawingStyle = 0;
        bool horizontalGridLines = false;
        // Labels move to stay visible when the bar scrolls out of view.
        bool dynamicTextPositioning = false;
        bool leftTextIndicatorIcons = false;
        bool showOffScreenChevrons = false;
    };
    static DrawingSettings& settings();
    static double offScreenChevronWidth() { return 0; }
    // The contents scale of new layers: the largest backing scale of the
    // screens attached (ScreenScales), 1 for a screen that reports none;
    // 0 without screens, asked again next time.
    static double defaultContentsScale();
    static void defaultContentsScaleMayHaveChanged();
    // The backing scales of the attached screens (0 for one that reports
    // none); the windowing layer installs it.
    static std::function<std::vector<double>()>& screenScales();

    // --- Binding
    void setTask(Ref<ZKTask> task);
    Ref<ZKTask> task() const override { return task_; }
    ZKGanttCellHost* ganttView() const override { return host_; }
    // The host is gone: every question to it answers nothing.
    void hostWillGoAway() { host_ = nullptr; }
    ZKGanttOutlineRow* outlineRow() const { return outlineRow_.peek(); }
    void setOutlineRow(ZKGanttOutlineRow* row);
    void prepareForRemoval();
    VSStyle* style() const { return style_.get(); }

    // --- Selection, editing, expansion, drag destination
    bool isSelected() const { return flag(IsSelected); }
    void setIsSelected(bool selected);
    void updateSelectionLayerColor();
    bool isEditing() const { return flag(IsEditing); }
    void setIsEditing(bool editing);
    bool isExpanded() const override { return isExpanded_; }
    void setIsExpanded(bool expanded) { isExpanded_ = expanded; }
    void expansionDidChange();
    bool isDragDestination() const { return isDragDestination_; }
    void setIsDragDestination(bool destination);
    void setThrobLevel(float level) { throbLevel_ = level; }
    double throbLevel() const { return throbLevel_; }

    // --- Subcells
    const std::vector<Ref<ZKCAGanttCell>>* subcells() const { return subcells_ ? &*subcells_ : nullptr; }
    const std::vector<Ref<ZKCAGanttCell>>* comparisonSubcells() const { return comparisonSubcells_ ? &*comparisonSubcells_ : nullptr; }
    bool isSubcell() const { return flag(IsSubcell); }
    void setIsSubcell(bool v) { setFlag(IsSubcell, v); }
    bool isComparisonSubcell() const { return flag(IsComparisonSubcell); }
    void setIsComparisonSubcell(bool v) { setFlag(IsComparisonSubcell, v); }
    bool isFirstSubcell() const { return flag(IsFirstSubcell); }
    void setIsFirstSubcell(bool v) { setFlag(IsFirstSubcell, v); }
    bool isLastSubcell() const { return flag(IsLastSubcell); }
    void setIsLastSubcell(bool v) { setFlag(IsLastSubcell, v); }
    void setIsCompletionSubcell(bool v) { setFlag(IsCompletionSubcell, v); }
    bool isDrawingOverlayGraphics() const { return flag(IsDrawingOverlayGraphics); }
    void setIsDrawingOverlayGraphics(bool v) { setFlag(IsDrawingOverlayGraphics, v); }
    bool hitMinimumWidth() const { return flag(HitMinimumWidth); }
    bool delayedLayout() const { return flag(DelayedLayout); }
    bool styleDidChange() const { return flag(StyleDidChange); }

    // --- State questions
    bool isCritical() const override;
    virtual bool mightBeClipped() const { return false; }
    bool isClipped() const { return flag(IsClippedByViewMinimum) || flag(IsClippedByViewMaximum); }
    // Left of the other cell's bar first; at equal starts the longer bar;
    // then the tasks' outline order. Negative, zero or positive.
    int compareByBarPosition(const ZKCAGanttCell& other) const;

    // --- Geometry (stored by the metrics pass)
    VFExtent rowVerticalExtent() const { return rowVerticalExtent_; }
    VFExtent childrenVerticalExtent() const { return childrenVerticalExtent_; }
    double centerlineOffset() const { return centerlineOffset_; }
    VFExtent barExtent() const { return barExtent_; }
    VFExtent planExtent() const { return planExtent_; }
    VFExtent drawingExtent() const { return drawingExtent_; }
    VFExtent selectionExtent() const { return selectionExtent_; }
    VFExtent expandArrowExtent() const { return expandArrowExtent_; }
    VFExtent leftTextExtent() const { return leftTextExtent_; }
    VFExtent rightTextExtent() const { return rightTextExtent_; }
    VFExtent overTextExtent() const { return overTextExtent_; }
    double leftTextHeight() const { return leftTextHeight_; }
    double rightTextHeight() const { return rightTextHeight_; }
    double overTextHeight() const { return overTextHeight_; }
    double startConstraintX() const { return startConstraintX_; }
    double endConstraintX() const { return endConstraintX_; }

    // --- Geometry (computed)
    virtual VFExtent barExtentForTask(const ZKTask& task);
    VFExtent barAndPlanExtent() const;
    VFExtent issueIndicatorExtent() const;
    static double textSpacingFromBar() { return 10; }
    double earliestDateX();
    double latestDateX();
    Rect rowRect() const override;
    Rect drawingRect() const;
    Rect selectionRect() const;
    Rect barRect() const override;
    Rect planRect() const override;
    double completionXForTask(const ZKTask& task) const;
    double completionX() const { return task_ ? completionXForTask(*task_) : 0; }
    Rect expandRect() const;
    Rect startDateRect() const;
    Rect endDateRect() const;
    Rect startConstraintRect() const;
    Rect endConstraintRect() const;
    Rect startDependencyRect() const;
    Rect endDependencyRect() const;
    VFExtent leftChevronExtent() const;
    VFExtent rightChevronExtent() const;
    bool hasLeftChevron() const { return flag(LeftChevron); }
    bool hasRightChevron() const { return flag(RightChevron); }
    bool hasReversedLeftTextAlignment() const { return flag(ReversedLeftTextAlignment); }
    bool hasReversedRightTextAlignment() const { return flag(ReversedRightTextAlignment); }
    bool hasLeftString() const override { return leftText_ != nullptr; }
    bool hasRightString() const override { return rightText_ != nullptr; }
    Rect textRectForExtent(const VFExtent& extent, double height) const;
    Rect leftTextRect() const { return textRectForExtent(leftTextExtent_, leftTextHeight_); }
    Rect rightTextRect() const { return textRectForExtent(rightTextExtent_, rightTextHeight_); }
    Rect overTextRect() const { return textRectForExtent(overTextExtent_, overTextHeight_); }
    VFExtent clippedMinimumDrawingExtent();
    double barEndingWidth() const override;
    double comparisonBarEndingWidth() const override;

    // --- Labels
    const ZKGanttLabel* leftText() const { return leftText_.get(); }
    const ZKGanttLabel* rightText() const { return rightText_.get(); }
    const ZKGanttLabel* overText() const { return overText_.get(); }
    // The task key shown at a place; empty for none (always for subcells).
    std::string keyForGanttTextKey(ZKGanttTextLocation location) const;
    // The value at a place: for editing the whole text, else its first
    // line (with an ellipsis when there are more); nothing when empty.
    std::optional<std::string> valueForTextKey(ZKGanttTextLocation location, bool forEditing) const;
    std::optional<std::string> leftPrefixString() const;
    // The text the field editor starts from when editing a label.
    std::optional<std::string> editingString(ZKGanttTextLocation location) const;
    void viewWillChangeBarLabels() {}
    void viewDidChangeBarLabels();
    void positionTextAnimated(bool animated);
    bool temporarilyHideText() const { return flag(TemporarilyHideText); }
    void setTemporarilyHideText(bool hide);
    bool lightTheme() const;
    const std::set<std::string>& registeredTextKeys() const { return registeredTextKeys_; }

    // --- Metrics pass and view notifications
    void metricsDidChange();
    void setRowVerticalExtent(const VFExtent& row, double centerlineOffset, const VFExtent& children);
    void viewDidChangeSize();
    void viewDidChangeDesiredBarHeight() { setFlag(StyleDidChange, true); }
    void viewDidChangeVisibleRect();
    void viewDidFinishChangingDayWidth();
    void viewDidFinishZooming();
    // Collapses the row onto one date's position (the project start mark).
    void setMetricsForProjectStartDate(const ZKDateTime& date);

    // --- Layers
    Layer* layer();
    ZKGanttBarLayer* barLayer();
    ZKGanttBarLayer* comparisonLayer();
    ZKGanttBarLayer* existingBarLayer() const { return barLayer_.get(); }
    ZKGanttBarLayer* existingComparisonLayer() const { return comparisonLayer_.get(); }
    ZKGanttBarLayer* criticalPathLayer() const { return criticalPathLayer_.get(); }
    ZKCAGroupShadingLayer* groupShadingLayer() const { return groupShadingLayer_.get(); }
    Layer* selectionLayer() const { return selectionLayer_.get(); }
    Layer* alternatingRowsLayer() const { return alternatingRowsLayer_.get(); }
    Layer* highlightLayer() const { return highlightLayer_.get(); }
    ZKHandleLayer* handleLayer() const { return handleLayer_.get(); }
    ZKCAMonteCarloFrameLayer* monteCarloFrameLayer() const { return monteCarloFrameLayer_.get(); }
    Layer* leftTextLayer() const { return leftTextLayer_.get(); }
    Layer* rightTextLayer() const { return rightTextLayer_.get(); }
    Layer* overTextLayer() const { return overTextLayer_.get(); }
    Layer* leftChevronLayer() const { return leftChevronLayer_.get(); }
    Layer* issueIndicatorLayer() const { return issueIndicatorLayer_.get(); }
    Layer* noteIndicatorLayer() const { return noteIndicatorLayer_.get(); }
    ZKGanttConstraintLayer* noEarlierThanConstraintLayer() const { return noEarlierThanConstraintLayer_.get(); }
    ZKGanttConstraintLayer* noLaterThanConstraintLayer() const { return noLaterThanConstraintLayer_.get(); }
    ZKGanttSlackLayer* earlySlackLayer() const { return earlySlackLayer_.get(); }
    ZKGanttSlackLayer* lateSlackLayer() const { return lateSlackLayer_.get(); }
    void setSubcellContainingLayer(Layer* layer);
    bool drawHandles() const { return true; }
    // The row's accessibility proxy; no row is given one (see the class).
    ZKUITaskAccessibilityElement* accessibilityElement() const { return accessibilityElement_.get(); }
    // The window's backing scale changed: re-renders at the new scale.
    void backingScaleDidChange(Layer& layer);

    // Label layers draw their text as text in vector output (no halo).
    bool drawLayerInVectorContext(Layer& layer, DrawingContext& context);
    // The colour behind the labels (for their halo).
    RGBAColor newTextBackgroundColor();
    // Renders a label into its layer's contents.
    void recacheTextLayer(Layer* layer, const ZKGanttLabel* text);

    // VSStyleListener
    void styleDidChange(VSStyle& style, const VSStyleChangedKeys& change) override;

private:
    enum Flag : uint32_t {
        IsSubcell = 1u << 0,
        IsComparisonSubcell = 1u << 1,
        IsFirstSubcell = 1u << 2,
        IsLastSubcell = 1u << 3,
        IsCompletionSubcell = 1u << 4,
        IsDrawingOverlayGraphics = 1u << 5,
        IsClippedByViewMinimum = 1u << 6,
        IsClippedByViewMaximum = 1u << 7,
        IsEditing = 1u << 10,
        IsSelected = 1u << 11,
        HitMinimumWidth = 1u << 12,
        DelayedLayout = 1u << 13,
        StyleDidChange = 1u << 14,
        LeftChevron = 1u << 15,
        RightChevron = 1u << 16,
        ReversedLeftTextAlignment = 1u << 17,
        ReversedRightTextAlignment = 1u << 18,
        TemporarilyHideText = 1u << 19,
    };
    bool flag(Flag f) const { return (flags_ & f) != 0; }
    void setFlag(Flag f, bool v) { flags_ = v ? (flags_ | f) : (flags_ & ~f); }
    uint64_t registeredTaskType() const { return (flags_ >> 8) & 3; }
    void setRegisteredTaskType(uint64_t t) { flags_ = (flags_ & ~(3u << 8)) | (static_cast<uint32_t>(t & 3) << 8); }

    // Layer tree
    void eliminateLayer(Ref<Layer>& field);
    // Removes the layer from its parent and lets it go.
    template <class T>
    void eliminate(Ref<T>& field)
    {
        if (field) {
            field->removeFromSuperlayer();
            field = nullptr;
        }
    }
    void setMetricsForBarLayer(bool comparison, const VFExtent& extent, ZKTask* task, bool isHalved, bool isTop);
    void pixelAlignBarLayer(ZKGanttBarLayer* layer, const VFExtent& extent);
    void configureCriticalPathLayer();
    void configureAlternatingRowsLayer();
    void configureSelectionLayer();
    void configureGroupShadingLayer();
    void recolorGroupShadingLayer();
    void configureMonteCarloLayer();
    void configureMonteCarloFrameLayer();
    void configureIndicatorLayers(double midY);
    // The rect of an indicator icon of `size` (in units of the host's single
    // point height) centred on `midY` of the row, starting at `anchorX`
    // (left anchor) or ending there, on whole pixels.
    Rect pixelBoundariedIndicatorRect(double midY, double anchorX, Size size, bool leftAnchor);
    Rect pixelBoundariedRectForTextRect(const Rect& r);
    Ref<Layer> makeTextLayer();
    void registerAsObserver();
    void unregisterAsObserver();
    void setStyle(Ref<VSStyle> style);
    void taskDidChange(const std::string& keyPath);

    // Labels
    void registerTextKeys();
    void unregisterTextKeys();
    void updateDrawingStrings();
    void textLabelValueDidChange(const ZKGanttLabel* label);
    Ref<Layer>& labelLayerFor(ZKGanttTextLocation location);
    bool dynamicallyRepositionText(bool animate, bool& leftAnimate, bool& rightAnimate);
    Ref<ZKTask> drawnTaskForText() const;
    void placeLabelLayer(Ref<Layer>& layer, const ZKGanttLabel* label, const Rect& textRect, Point target,
                         int32_t editAlignment, bool animate, bool inCurrentTransaction);
    

    // Metrics
    void updateSubcells(std::optional<std::vector<Ref<ZKCAGanttCell>>>& cells, const ZKTask& task);
    static void dropSubcells(std::optional<std::vector<Ref<ZKCAGanttCell>>>& cells);
    double desiredBarHeight() const;

    Weak<ZKGanttOutlineRow> outlineRow_;
    Ref<ZKTask> task_;
    Ref<VSStyle> style_;
    VFExtent rowVerticalExtent_;
    VFExtent childrenVerticalExtent_;
    double centerlineOffset_ = 0;
    VFExtent barExtent_, drawingExtent_, selectionExtent_, planExtent_, expandArrowExtent_;
    double startConstraintX_ = 0, endConstraintX_ = 0;
    bool isExpanded_ = false;
    ZKGanttCellHost* host_ = nullptr;
    double throbLevel_ = 0;
    VFExtent leftTextExtent_, rightTextExtent_, overTextExtent_;
    double leftTextHeight_ = 0, rightTextHeight_ = 0, overTextHeight_ = 0;
    std::unique_ptr<ZKGanttLabel> leftText_, rightText_, overText_;
    std::set<std::string> registeredTextKeys_;
    std::vector<std::pair<std::string, KeyValueObserverToken>> textKeyTokens_;
    std::vector<KeyValueObserverToken> taskTokens_;
    uint32_t flags_ = 0;
    std::optional<std::vector<Ref<ZKCAGanttCell>>> subcells_, comparisonSubcells_;

    // The delegate of the row's layers: forwards to the row while it lives.
    class LayerHook final : public LayerDelegate {
    public:
        ZKCAGanttCell* cell = nullptr;
        bool drawLayerInVectorContext(Layer& layer, DrawingContext& context) override
        {
            return cell && cell->drawLayerInVectorContext(layer, context);
        }
    };
    Ref<LayerHook> layerHook_;
    Ref<Layer> layer_;
    Weak<Layer> containingLayer_;  // a subcell's: the owner's layer
    Ref<ZKHandleLayer> handleLayer_;
    Ref<ZKGanttBarLayer> barLayer_, comparisonLayer_, criticalPathLayer_;
    Ref<Layer> leftTextLayer_, rightTextLayer_, overTextLayer_;
    Ref<ZKGanttConstraintLayer> noEarlierThanConstraintLayer_, noLaterThanConstraintLayer_;
    Ref<Layer> issueIndicatorLayer_, noteIndicatorLayer_;
    Ref<Layer> leftChevronLayer_, rightChevronLayer_;
    Ref<ZKGanttSlackLayer> earlySlackLayer_, lateSlackLayer_;
    Ref<ZKGanttDistributionLayer> monteCarloResultLayer_;
    Ref<ZKCAMonteCarloFrameLayer> monteCarloFrameLayer_;
    Ref<Layer> alternatingRowsLayer_, selectionLayer_, highlightLayer_;
    Ref<ZKCAGroupShadingLayer> groupShadingLayer_;
    bool isDragDestination_ = false;
    Ref<ZKUITaskAccessibilityElement> accessibilityElement_;
};

} // namespace zk
