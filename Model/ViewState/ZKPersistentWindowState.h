#pragma once
// What a document window remembers across a save: its frame, the view it
// shows, the scenarios it edits and compares, its filter, its bars and
// status line, and the saved states of its four views. Written as the
// "window" element of the plan package's table of contents, one per window,
// ahead of the project element.
//
// While an older document form is read, the plan document installs an empty
// window state as the project's I/O delegate; the legacy reader reports the
// expanded and note-expanded flags of each item to it, and the state routes
// them to its view states (resources to the resource and calendar states,
// everything else to the Gantt state).
//
// A plain value object: built by the window controller before a save, read
// per "window" element on open, and applied once. It owns its view states.

#include "Model/Host/ZKProjectIODelegate.h"
#include "Model/ViewState/ZKPersistentCalendarViewState.h"
#include "Model/ViewState/ZKPersistentGanttViewState.h"
#include "Model/ViewState/ZKPersistentPertViewState.h"
#include "Model/ViewState/ZKPersistentResourceViewState.h"
#include "Model/ViewState/ZKPersistentViewState.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKPersistentWindowState : public VFObject, public XMLArchiving, public ZKProjectIODelegateProtocol {
public:
    // Values of activeViewType.
    static constexpr int32_t taskViewType = 0;      // task outline with Gantt chart
    static constexpr int32_t resourceViewType = 1;  // resource outline with timeline
    static constexpr int32_t calendarViewType = 2;
    static constexpr int32_t pertViewType = 3;      // network diagram
    static constexpr int32_t stylesViewType = 4;
    // Values of statusDisplayFormat.
    static constexpr int32_t basicStatusDisplay = 0;
    static constexpr int32_t extendedStatusDisplay = 1;
    static constexpr int32_t extendedAlternateStatusDisplay = 2;

    static constexpr const char* xmlElementNameString = "window";

    // Zero frame, the task view, the basic status line, every flag off, no
    // identifiers and no view states.
    ZKPersistentWindowState();
    ~ZKPersistentWindowState() override;

    // --- XMLArchiving. The caller pushes or opens the "window" element and
    // pops or closes it. Writing never fails; reading fails only when a
    // view state's reader does (that view state is then dropped and nothing
    // after it is read).
    std::string xmlElementName() const override { return xmlElementNameString; }
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;

    // --- ZKProjectIODelegateProtocol. The questions are not answered by a
    // window state (it only collects): each logs "NOTREACHED" and answers
    // false.
    bool itemIsExpanded(const ZKProjectItem& item) const override;
    void setItem(ZKProjectItem& item, bool isExpanded) override;
    bool itemNoteIsExpanded(const ZKProjectItem& item) const override;
    void setItemNoteIsExpanded(ZKProjectItem& item, bool noteIsExpanded) override;

    // --- Fields
    const ZKRect& frame() const { return frame_; }
    void setFrame(const ZKRect& frame) { frame_ = frame; }
    int32_t activeViewType() const { return activeViewType_; }
    void setActiveViewType(int32_t activeViewType) { activeViewType_ = activeViewType; }
    int32_t statusDisplayFormat() const { return statusDisplayFormat_; }
    void setStatusDisplayFormat(int32_t statusDisplayFormat) { statusDisplayFormat_ = statusDisplayFormat; }
    const std::optional<std::string>& currentFilterId() const { return currentFilterId_; }
    void setCurrentFilterId(std::optional<std::string> currentFilterId) { currentFilterId_ = std::move(currentFilterId); }
    const std::optional<std::string>& editingScenarioId() const { return editingScenarioId_; }
    void setEditingScenarioId(std::optional<std::string> id) { editingScenarioId_ = std::move(id); }
    const std::optional<std::string>& comparisonScenarioId() const { return comparisonScenarioId_; }
    void setComparisonScenarioId(std::optional<std::string> id) { comparisonScenarioId_ = std::move(id); }
    bool isOverviewVisible() const { return isOverviewVisible_; }
    void setIsOverviewVisible(bool visible) { isOverviewVisible_ = visible; }
    bool isChangeTrackingVisible() const { return isChangeTrackingVisible_; }
    void setIsChangeTrackingVisible(bool visible) { isChangeTrackingVisible_ = visible; }
    bool shouldDrawFolded() const { return shouldDrawFolded_; }
    void setShouldDrawFolded(bool folded) { shouldDrawFolded_ = folded; }

    const Ref<ZKPersistentGanttViewState>& ganttViewState() const { return ganttViewState_; }
    void setGanttViewState(Ref<ZKPersistentGanttViewState> state) { ganttViewState_ = std::move(state); }
    const Ref<ZKPersistentResourceViewState>& resourceViewState() const { return resourceViewState_; }
    void setResourceViewState(Ref<ZKPersistentResourceViewState> state) { resourceViewState_ = std::move(state); }
    const Ref<ZKPersistentCalendarViewState>& calendarViewState() const { return calendarViewState_; }
    void setCalendarViewState(Ref<ZKPersistentCalendarViewState> state) { calendarViewState_ = std::move(state); }
    const Ref<ZKPersistentPertViewState>& pertViewState() const { return pertViewState_; }
    void setPertViewState(Ref<ZKPersistentPertViewState> state) { pertViewState_ = std::move(state); }

private:
    // The words of the archive; none for a value outside the tables.
    std::optional<std::string> activeViewTypeArchiveString() const;
    static int32_t readViewTypeForArchiveString(std::string_view word);
    std::optional<std::string> statusDisplayArchiveString() const;
    static int32_t readStatusDisplayArchiveString(std::string_view word);

    // The view states that collect a flag reported for the item (resources
    // go to the resource and calendar states, other items to the Gantt
    // state), made when missing.
    std::vector<ZKPersistentViewState*> viewStatesForReporting(const ZKProjectItem& item);

    bool isOverviewVisible_ = false;
    bool isChangeTrackingVisible_ = false;
    bool shouldDrawFolded_ = false;
    int32_t activeViewType_ = taskViewType;
    int32_t statusDisplayFormat_ = basicStatusDisplay;
    std::optional<std::string> currentFilterId_;
    std::optional<std::string> editingScenarioId_;
    std::optional<std::string> comparisonScenarioId_;
    Ref<ZKPersistentGanttViewState> ganttViewState_;
    Ref<ZKPersistentResourceViewState> resourceViewState_;
    Ref<ZKPersistentCalendarViewState> calendarViewState_;
    Ref<ZKPersistentPertViewState> pertViewState_;
    ZKRect frame_;
};

} // namespace zk
