#include "Model/ViewState/ZKPersistentWindowState.h"

#include "Model/Plan/ZKResource.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <array>

namespace zk {

namespace {

constexpr std::array<const char*, 5> viewTypeWords = {"task", "resource", "calendar", "pert", "styles"};
constexpr std::array<const char*, 3> statusDisplayWords = {"basic", "extended", "extended-alternate"};

template <size_t N>
std::optional<std::string> wordForValue(const std::array<const char*, N>& words, int32_t value)
{
    if (value < 0 || size_t(value) >= N)
        return std::nullopt;
    return std::string(words[size_t(value)]);
}

// A word outside the table reads as the first value (0).
template <size_t N>
int32_t valueForWord(const std::array<const char*, N>& words, std::string_view word)
{
    for (size_t value = 0; value < N; ++value) {
        if (word == words[value])
            return int32_t(value);
    }
    return 0;
}

void appendOptionalText(VFXMLDocument& document, std::string_view elementName, const std::optional<std::string>& text)
{
    if (text)
        document.appendElement(elementName, std::string_view(*text));
    else
        document.appendElement(elementName);
}

// Pushes the state's element, lets it write its contents, pops; an absent
// state leaves its element empty.
void writeViewStateElement(VFXMLDocument& document, const char* elementName, XMLArchiving* state,
                           ZKAttachmentArchiveContext* attachmentArchiveContext)
{
    document.pushElement(elementName);
    if (state)
        state->writeContentsXML(document, attachmentArchiveContext, nullptr);
    document.popElement();
}

// Reads the state's element when it is next: a new state replaces the one
// held. A state whose reader fails is dropped.
template <class State>
bool readViewStateElement(VFXMLCursor& cursor, const char* elementName, Ref<State>& field,
                          ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    if (!cursor.openNextChildElementNamed(elementName))
        return true;
    field = make<State>();
    bool ok = field->readContentsXML(cursor, attachmentArchiveContext, error);
    if (!ok)
        field = nullptr;
    cursor.closeElement();
    return ok;
}

} // namespace

ZKPersistentWindowState::ZKPersistentWindowState() = default;
ZKPersistentWindowState::~ZKPersistentWindowState() = default;

std::optional<std::string> ZKPersistentWindowState::activeViewTypeArchiveString() const
{
    return wordForValue(viewTypeWords, activeViewType_);
}

int32_t ZKPersistentWindowState::readViewTypeForArchiveString(std::string_view word)
{
    return valueForWord(viewTypeWords, word);
}

std::optional<std::string> ZKPersistentWindowState::statusDisplayArchiveString() const
{
    return wordForValue(statusDisplayWords, statusDisplayFormat_);
}

int32_t ZKPersistentWindowState::readStatusDisplayArchiveString(std::string_view word)
{
    return valueForWord(statusDisplayWords, word);
}

bool ZKPersistentWindowState::writeContentsXML(VFXMLDocument& document,
                                               ZKAttachmentArchiveContext* attachmentArchiveContext, Error*)
{
    ZKWriteAttributesXMLFromRect(document, frame_);
    appendOptionalText(document, "editing-scenario", editingScenarioId_);
    if (comparisonScenarioId_)
        document.appendElement("comparison-scenario", std::string_view(*comparisonScenarioId_));
    appendOptionalText(document, "view", activeViewTypeArchiveString());
    if (currentFilterId_)
        document.appendElement("current-filter", std::string_view(*currentFilterId_));
    if (isOverviewVisible_)
        document.appendElement("overview");
    if (isChangeTrackingVisible_)
        document.appendElement("change-tracking");
    if (shouldDrawFolded_)
        document.appendElement("draw-folded");
    appendOptionalText(document, "status-display", statusDisplayArchiveString());

    writeViewStateElement(document, ZKPersistentGanttViewState::xmlElementNameString, ganttViewState_.get(),
                          attachmentArchiveContext);
    writeViewStateElement(document, ZKPersistentResourceViewState::xmlElementNameString, resourceViewState_.get(),
                          attachmentArchiveContext);
    writeViewStateElement(document, ZKPersistentCalendarViewState::xmlElementNameString, calendarViewState_.get(),
                          attachmentArchiveContext);
    // The network state writes its own "network-view" inside this one.
    writeViewStateElement(document, ZKPersistentPertViewState::xmlElementNameString, pertViewState_.get(),
                          attachmentArchiveContext);
    return true;
}

bool ZKPersistentWindowState::readContentsXML(VFXMLCursor& cursor,
                                              ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    frame_ = ZKReadRectFromCursor(cursor);
    if (std::optional<std::string> id = readStringStoringWithKey(nullptr, {}, cursor, "editing-scenario"))
        editingScenarioId_ = std::move(id);
    if (std::optional<std::string> id = readStringStoringWithKey(nullptr, {}, cursor, "comparison-scenario"))
        comparisonScenarioId_ = std::move(id);
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "view"))
        activeViewType_ = readViewTypeForArchiveString(*word);
    if (std::optional<std::string> id = readStringStoringWithKey(nullptr, {}, cursor, "current-filter"))
        currentFilterId_ = std::move(id);
    isOverviewVisible_ = readBool(nullptr, {}, cursor, "overview");
    isChangeTrackingVisible_ = readBool(nullptr, {}, cursor, "change-tracking");
    shouldDrawFolded_ = readBool(nullptr, {}, cursor, "draw-folded");
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "status-display"))
        statusDisplayFormat_ = readStatusDisplayArchiveString(*word);

    return readViewStateElement(cursor, ZKPersistentGanttViewState::xmlElementNameString, ganttViewState_,
                                attachmentArchiveContext, error) &&
           readViewStateElement(cursor, ZKPersistentResourceViewState::xmlElementNameString, resourceViewState_,
                                attachmentArchiveContext, error) &&
           readViewStateElement(cursor, ZKPersistentCalendarViewState::xmlElementNameString, calendarViewState_,
                                attachmentArchiveContext, error) &&
           readViewStateElement(cursor, ZKPersistentPertViewState::xmlElementNameString, pertViewState_,
                                attachmentArchiveContext, error);
}

std::vector<ZKPersistentViewState*> ZKPersistentWindowState::viewStatesForReporting(const ZKProjectItem& item)
{
    if (!dynamic_cast<const ZKResource*>(&item)) {
        if (!ganttViewState_)
            ganttViewState_ = make<ZKPersistentGanttViewState>();
        return {ganttViewState_.get()};
    }
    // Resources show in the resource view and in the calendar view.
    if (!resourceViewState_) {
        resourceViewState_ = make<ZKPersistentResourceViewState>();
        calendarViewState_ = make<ZKPersistentCalendarViewState>();
    }
    std::vector<ZKPersistentViewState*> states = {resourceViewState_.get()};
    if (calendarViewState_)
        states.push_back(calendarViewState_.get());
    return states;
}

bool ZKPersistentWindowState::itemIsExpanded(const ZKProjectItem&) const
{
    ZK_NOT_REACHED("a window state only collects expansion flags");
    return false;
}

void ZKPersistentWindowState::setItem(ZKProjectItem& item, bool isExpanded)
{
    for (ZKPersistentViewState* state : viewStatesForReporting(item))
        state->setItem(item, isExpanded);
}

bool ZKPersistentWindowState::itemNoteIsExpanded(const ZKProjectItem&) const
{
    ZK_NOT_REACHED("a window state only collects expansion flags");
    return false;
}

void ZKPersistentWindowState::setItemNoteIsExpanded(ZKProjectItem& item, bool noteIsExpanded)
{
    for (ZKPersistentViewState* state : viewStatesForReporting(item))
        state->setItemNoteIsExpanded(item, noteIsExpanded);
}

} // namespace zk
