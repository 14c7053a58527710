#pragma once
// The saved task view: the outline part and the Gantt chart's settings (the
// visible area, which plans are shown beside a comparison, off-time shading,
// the overlays drawn, bar labels and day widths). Written into "task-view";
// the chart's settings go into its "gantt-view" child.

#include "Model/ViewState/ZKPersistentViewState.h"
#include "Model/ViewState/ZKPersistentViewStateTimeline.h"

namespace zk {

class ZKPersistentGanttViewState : public ZKPersistentViewState {
public:
    static constexpr const char* xmlElementNameString = "task-view";

    ZKPersistentGanttViewState();
    ~ZKPersistentGanttViewState() override;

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

    int32_t viewMode() const { return viewMode_; }
    void setViewMode(int32_t viewMode) { viewMode_ = viewMode; }
    int32_t scheduleOfftimeMode() const { return scheduleOfftimeMode_; }
    void setScheduleOfftimeMode(int32_t mode) { scheduleOfftimeMode_ = mode; }
    const ZKRect& visibleRect() const { return visibleRect_; }
    void setVisibleRect(const ZKRect& rect) { visibleRect_ = rect; }
    const std::optional<ZKTaskBarLabels>& taskBarLabels() const { return taskBarLabels_; }
    void setTaskBarLabels(std::optional<ZKTaskBarLabels> labels) { taskBarLabels_ = std::move(labels); }
    // Scale name -> day width (a number); may hold ZKLegacyDayWidthsScaleName.
    const std::optional<ValueDictionary>& scaleWidths() const { return scaleWidths_; }
    void setScaleWidths(std::optional<ValueDictionary> widths) { scaleWidths_ = std::move(widths); }
    const std::optional<std::string>& selectedScale() const { return selectedScale_; }
    void setSelectedScale(std::optional<std::string> scale) { selectedScale_ = std::move(scale); }

    bool showCriticalPath() const { return showCriticalPath_; }
    void setShowCriticalPath(bool show) { showCriticalPath_ = show; }
    bool showConstraints() const { return showConstraints_; }
    void setShowConstraints(bool show) { showConstraints_ = show; }
    bool showGroupShading() const { return showGroupShading_; }
    void setShowGroupShading(bool show) { showGroupShading_ = show; }
    bool showDependencyLines() const { return showDependencyLines_; }
    void setShowDependencyLines(bool show) { showDependencyLines_ = show; }
    bool showSlack() const { return showSlack_; }
    void setShowSlack(bool show) { showSlack_ = show; }
    bool showEndOfTime() const { return showEndOfTime_; }
    void setShowEndOfTime(bool show) { showEndOfTime_ = show; }

private:
    std::optional<std::string> viewModeArchiveName() const;
    static int32_t readViewModeArchiveName(std::string_view word);

    int32_t viewMode_ = ZKViewModePlan;
    int32_t scheduleOfftimeMode_ = ZKScheduleOfftimeNone;
    ZKRect visibleRect_;
    std::optional<ZKTaskBarLabels> taskBarLabels_;
    std::optional<ValueDictionary> scaleWidths_;
    std::optional<std::string> selectedScale_;
    bool showCriticalPath_ = false;
    bool showConstraints_ = false;
    bool showGroupShading_ = false;
    bool showDependencyLines_ = false;
    bool showSlack_ = false;
    bool showEndOfTime_ = false;
};

} // namespace zk
