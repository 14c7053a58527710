#include "Model/ViewState/ZKPersistentPertViewState.h"

#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

namespace {

void readTemplate(std::optional<std::string>& field, VFXMLCursor& cursor, std::string_view elementName)
{
    if (std::optional<std::string> text = readStringStoringWithKey(nullptr, {}, cursor, elementName))
        field = std::move(text);
}

} // namespace

ZKPersistentPertViewState::ZKPersistentPertViewState() = default;
ZKPersistentPertViewState::~ZKPersistentPertViewState() = default;

bool ZKPersistentPertViewState::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext*, Error*)
{
    document.pushElement(xmlElementNameString);
    document.appendElement("task-table-style", std::string_view(taskTableTemplate_.value_or("")));
    document.appendElement("milestone-table-style", std::string_view(milestoneTableTemplate_.value_or("")));
    document.appendElement("group-table-style", std::string_view(groupTableTemplate_.value_or("")));
    if (showCriticalPath_)
        document.appendElement("critical-path");
    document.popElement();
    return true;
}

bool ZKPersistentPertViewState::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext*, Error*)
{
    if (!cursor.openNextChildElementNamed(xmlElementNameString))
        return true;
    readTemplate(taskTableTemplate_, cursor, "task-table-style");
    readTemplate(milestoneTableTemplate_, cursor, "milestone-table-style");
    readTemplate(groupTableTemplate_, cursor, "group-table-style");
    showCriticalPath_ = readBool(nullptr, {}, cursor, "critical-path");
    cursor.closeElement();
    return true;
}

} // namespace zk
