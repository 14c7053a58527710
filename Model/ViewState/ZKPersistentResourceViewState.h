#pragma once
// The saved resource view: the outline part and the timeline's settings
// (visible area, off-time shading, overlays, bar labels, day widths).
// Written into "resource-view"; the timeline's settings go into a
// "timeline" child, which is left out while the timeline's visible area is
// empty.

#include "Model/ViewState/ZKPersistentViewState.h"
#include "Model/ViewState/ZKPersistentViewStateTimeline.h"

namespace zk {

class ZKPersistentResourceViewState : public ZKPersistentViewState {
public:
    static constexpr const char* xmlElementNameString = "resource-view";

    ZKPersistentResourceViewState();
    ~ZKPersistentResourceViewState() override;

    std::string xmlElementName() const override { return xmlElementNameString; }
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;
    void setDisplayProperties(const ValueDictionary& displayProperties) override;

    static std::optional<std::string> positionStringForKey(std::string_view key)
    {
        return ZKTaskBarLabelPositionStringForKey(key);
    }
    static std::optional<std::string> positionKeyForString(std::string_view word)
    {
        return ZKTaskBarLabelPositionKeyForString(word);
    }

    int32_t scheduleOfftimeMode() const { return scheduleOfftimeMode_; }
    void setScheduleOfftimeMode(int32_t mode) { scheduleOfftimeMode_ = mode; }
    const ZKRect& timelineViewVisibleRect() const { return timelineViewVisibleRect_; }
    void setTimelineViewVisibleRect(const ZKRect& rect) { timelineViewVisibleRect_ = rect; }
    const std::optional<ZKTaskBarLabels>& taskBarLabels() const { return taskBarLabels_; }
    void setTaskBarLabels(std::optional<ZKTaskBarLabels> labels) { taskBarLabels_ = std::move(labels); }
    const std::optional<ValueDictionary>& scaleWidths() const { return scaleWidths_; }
    void setScaleWidths(std::optional<ValueDictionary> widths) { scaleWidths_ = std::move(widths); }
    const std::optional<std::string>& selectedScale() const { return selectedScale_; }
    void setSelectedScale(std::optional<std::string> scale) { selectedScale_ = std::move(scale); }
    // Kept in memory only (the window copies it from the Gantt state).
    int32_t viewMode() const { return viewMode_; }
    void setViewMode(int32_t viewMode) { viewMode_ = viewMode; }

    bool showCriticalPath() const { return showCriticalPath_; }
    void setShowCriticalPath(bool show) { showCriticalPath_ = show; }
    bool showConstraints() const { return showConstraints_; }
    void setShowConstraints(bool show) { showConstraints_ = show; }
    bool showResourceAllocation() const { return showResourceAllocation_; }
    void setShowResourceAllocation(bool show) { showResourceAllocation_ = show; }
    bool showEndOfTime() const { return showEndOfTime_; }
    void setShowEndOfTime(bool show) { showEndOfTime_ = show; }

private:
    int32_t scheduleOfftimeMode_ = ZKScheduleOfftimeNone;
    ZKRect timelineViewVisibleRect_;
    std::optional<ZKTaskBarLabels> taskBarLabels_;
    std::optional<ValueDictionary> scaleWidths_;
    std::optional<std::string> selectedScale_;
    bool showCriticalPath_ = false;
    bool showConstraints_ = false;
    bool showResourceAllocation_ = false;
    bool showEndOfTime_ = false;
    int32_t viewMode_ = ZKViewModePlan;
};

} // namespace zk
