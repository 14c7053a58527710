#include "Model/ViewState/ZKPersistentGanttViewState.h"

#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <array>

namespace zk {

namespace {

constexpr std::array<const char*, 5> viewModeWords = {"plan", "actual", "both", "split", "changes-split"};

void appendWord(VFXMLDocument& document, std::string_view elementName, const std::optional<std::string>& word)
{
    // A value outside the table has no word; the element still stands, empty.
    if (word)
        document.appendElement(elementName, std::string_view(*word));
    else
        document.appendElement(elementName);
}

void appendFlag(VFXMLDocument& document, std::string_view elementName, bool flag)
{
    if (flag)
        document.appendElement(elementName);
}

} // namespace

ZKPersistentGanttViewState::ZKPersistentGanttViewState() = default;
ZKPersistentGanttViewState::~ZKPersistentGanttViewState() = default;

std::optional<std::string> ZKPersistentGanttViewState::viewModeArchiveName() const
{
    if (viewMode_ < 0 || size_t(viewMode_) >= viewModeWords.size())
        return std::nullopt;
    return std::string(viewModeWords[size_t(viewMode_)]);
}

int32_t ZKPersistentGanttViewState::readViewModeArchiveName(std::string_view word)
{
    for (size_t mode = 0; mode < viewModeWords.size(); ++mode) {
        if (word == viewModeWords[mode])
            return int32_t(mode);
    }
    return ZKViewModeActual;
}

bool ZKPersistentGanttViewState::writeContentsXML(VFXMLDocument& document,
                                                  ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    ZKPersistentViewState::writeContentsXML(document, attachmentArchiveContext, error);

    document.pushElement("gantt-view");
    ZKWriteAttributesXMLFromRect(document, visibleRect_);
    appendWord(document, "view-mode", viewModeArchiveName());
    appendFlag(document, "critical-path", showCriticalPath_);
    appendFlag(document, "group-shading", showGroupShading_);
    appendFlag(document, "dependency-lines", showDependencyLines_);
    appendFlag(document, "constraints", showConstraints_);
    appendFlag(document, "slack", showSlack_);
    appendFlag(document, "show-project-end", showEndOfTime_);
    ZKWriteTaskBarLabelsXML(taskBarLabels_, document);
    ZKWriteScaleWidthsXML(scaleWidths_, selectedScale_, document);
    appendWord(document, "offtime-display", ZKScheduleOfftimeModeArchiveName(scheduleOfftimeMode_));
    document.popElement();
    return true;
}

bool ZKPersistentGanttViewState::readContentsXML(VFXMLCursor& cursor,
                                                 ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    if (!ZKPersistentViewState::readContentsXML(cursor, attachmentArchiveContext, error))
        return false;
    if (!cursor.openNextChildElementNamed("gantt-view"))
        return true;

    visibleRect_ = ZKReadRectFromCursor(cursor);
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "view-mode"))
        viewMode_ = readViewModeArchiveName(*word);
    showCriticalPath_ = readBool(nullptr, {}, cursor, "critical-path");
    // Older versions wrote a single off-time flag; it stands for "all" when
    // no off-time word follows.
    bool showsOfftime = readBool(nullptr, {}, cursor, "off-time");
    showGroupShading_ = readBool(nullptr, {}, cursor, "group-shading");
    showDependencyLines_ = readBool(nullptr, {}, cursor, "dependency-lines");
    showConstraints_ = readBool(nullptr, {}, cursor, "constraints");
    showSlack_ = readBool(nullptr, {}, cursor, "slack");
    showEndOfTime_ = readBool(nullptr, {}, cursor, "show-project-end");
    taskBarLabels_ = ZKReadTaskBarLabelsXML(cursor);
    scaleWidths_ = ZKReadScaleWidthsXML(cursor, selectedScale_);
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "offtime-display"))
        scheduleOfftimeMode_ = ZKReadScheduleOfftimeModeArchiveName(*word);
    else
        scheduleOfftimeMode_ = showsOfftime ? ZKScheduleOfftimeAll : ZKScheduleOfftimeNone;
    cursor.closeElement();
    return true;
}

void ZKPersistentGanttViewState::setDisplayProperties(const ValueDictionary& displayProperties)
{
    ZKPersistentViewState::setDisplayProperties(displayProperties);
    ZKReadScalesFromDisplayProperties(displayProperties, scaleWidths_, selectedScale_);
    showCriticalPath_ = ZKDisplayPropertyBool(displayProperties, "ShowCriticalPath", false);
    showGroupShading_ = ZKDisplayPropertyBool(displayProperties, "GanttGroupShading", false);
    // Constraint marks were saved only by the versions that also saved
    // dependency lines.
    if (displayProperties.contains("ShowDependencyLines")) {
        showConstraints_ = ZKDisplayPropertyBool(displayProperties, "ShowConstraints", true);
        showDependencyLines_ = ZKDisplayPropertyBool(displayProperties, "ShowDependencyLines", false);
    }
    taskBarLabels_ = ZKTaskBarLabelsFromDisplayProperties(displayProperties);
    auto visibleRect = displayProperties.find("GanttVisibleRect");
    if (visibleRect != displayProperties.end() && visibleRect->second.isString())
        visibleRect_ = ZKRectFromString(visibleRect->second.stringValue());
}

} // namespace zk
