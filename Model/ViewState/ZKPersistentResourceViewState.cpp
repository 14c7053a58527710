#include "Model/ViewState/ZKPersistentResourceViewState.h"

#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

ZKPersistentResourceViewState::ZKPersistentResourceViewState() = default;
ZKPersistentResourceViewState::~ZKPersistentResourceViewState() = default;

bool ZKPersistentResourceViewState::writeContentsXML(VFXMLDocument& document,
                                                     ZKAttachmentArchiveContext* attachmentArchiveContext,
                                                     Error* error)
{
    ZKPersistentViewState::writeContentsXML(document, attachmentArchiveContext, error);

    // A timeline never shown has an empty area, and its settings are not
    // kept.
    if (timelineViewVisibleRect_.width == 0 || timelineViewVisibleRect_.height == 0)
        return true;

    document.pushElement("timeline");
    ZKWriteAttributesXMLFromRect(document, timelineViewVisibleRect_);
    if (showCriticalPath_)
        document.appendElement("critical-path");
    if (std::optional<std::string> word = ZKScheduleOfftimeModeArchiveName(scheduleOfftimeMode_))
        document.appendElement("offtime-display", std::string_view(*word));
    else
        document.appendElement("offtime-display");
    if (showConstraints_)
        document.appendElement("constraints");
    if (showResourceAllocation_)
        document.appendElement("resource-allocation");
    if (showEndOfTime_)
        document.appendElement("show-project-end");
    ZKWriteTaskBarLabelsXML(taskBarLabels_, document);
    ZKWriteScaleWidthsXML(scaleWidths_, selectedScale_, document);
    document.popElement();
    return true;
}

bool ZKPersistentResourceViewState::readContentsXML(VFXMLCursor& cursor,
                                                    ZKAttachmentArchiveContext* attachmentArchiveContext,
                                                    Error* error)
{
    if (!ZKPersistentViewState::readContentsXML(cursor, attachmentArchiveContext, error))
        return false;
    if (!cursor.openNextChildElementNamed("timeline"))
        return true;

    timelineViewVisibleRect_ = ZKReadRectFromCursor(cursor);
    showCriticalPath_ = readBool(nullptr, {}, cursor, "critical-path");
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "offtime-display")) {
        scheduleOfftimeMode_ = ZKReadScheduleOfftimeModeArchiveName(*word);
    } else {
        // Older versions wrote a single off-time flag in its place.
        bool showsOfftime = readBool(nullptr, {}, cursor, "off-time");
        scheduleOfftimeMode_ = showsOfftime ? ZKScheduleOfftimeAll : ZKScheduleOfftimeNone;
    }
    showConstraints_ = readBool(nullptr, {}, cursor, "constraints");
    showResourceAllocation_ = readBool(nullptr, {}, cursor, "resource-allocation");
    showEndOfTime_ = readBool(nullptr, {}, cursor, "show-project-end");
    taskBarLabels_ = ZKReadTaskBarLabelsXML(cursor);
    scaleWidths_ = ZKReadScaleWidthsXML(cursor, selectedScale_);
    cursor.closeElement();
    return true;
}

void ZKPersistentResourceViewState::setDisplayProperties(const ValueDictionary& displayProperties)
{
    ZKPersistentViewState::setDisplayProperties(displayProperties);
    ZKReadScalesFromDisplayProperties(displayProperties, scaleWidths_, selectedScale_);
    taskBarLabels_ = ZKTaskBarLabelsFromDisplayProperties(displayProperties);
    auto visibleRect = displayProperties.find("TimelineVisibleRect");
    if (visibleRect != displayProperties.end() && visibleRect->second.isString())
        timelineViewVisibleRect_ = ZKRectFromString(visibleRect->second.stringValue());
}

} // namespace zk
