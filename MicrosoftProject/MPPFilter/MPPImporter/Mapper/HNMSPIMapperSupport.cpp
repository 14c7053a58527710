#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zk {

Ref<HNMSPCXMLElement> mspiChildElement(const HNMSPCXMLNode& parent, std::string_view name)
{
    for (const Ref<HNMSPCXMLNode>& child : parent.children())
        if (child->kind() == HNMSPCXMLElementKind && child->name() == name)
            return Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(child.get()));
    return nullptr;
}

Ref<HNMSPCXMLElement> mspiLastChildElement(const HNMSPCXMLNode& parent, std::string_view name)
{
    Ref<HNMSPCXMLElement> last;
    for (const Ref<HNMSPCXMLNode>& child : parent.children())
        if (child->kind() == HNMSPCXMLElementKind && child->name() == name)
            last = Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(child.get()));
    return last;
}

Ref<HNMSPCXMLElement> mspiChildElementMaking(HNMSPCXMLElement& parent, std::string_view name)
{
    if (Ref<HNMSPCXMLElement> child = mspiChildElement(parent, name))
        return child;
    return parent.addChildElementWithName(name);
}

size_t mspiIndexInParent(const HNMSPCXMLNode& node)
{
    return node.index();
}

void mspiInsertAfter(HNMSPCXMLElement& parent, const Ref<HNMSPCXMLNode>& element, const HNMSPCXMLNode& anchor)
{
    parent.insertChild(element, anchor.index() + 1);
}

namespace {

// The children of a plan task in the order the reader takes them.
const char* const kTaskChildOrder[] = {
    "title", "type", "schedule-type", "schedule", "split", "splittable", "leveled-start", "priority", "effort",
    "completion-percentage", "effort-done", "locked-start-date", "locked-end-date", "start-constraint-date",
    "end-constraint-date", "recalculate", "fixed-duration", "static-cost", "start-date", "end-date", "duration",
    "actual-duration", "resource-cost", "total-cost", "cost-done", "preleveled-start", "preleveled-finish",
    "elapsed-leveling-delay", "child-task", "note", "attachment", "user-data", "prerequisite-task", "assignment",
    "start-no-earlier-than", "end-no-earlier-than", "start-no-later-than", "end-no-later-than",
};

std::optional<size_t> taskChildPlace(std::string_view name)
{
    for (size_t place = 0; place < sizeof(kTaskChildOrder) / sizeof(kTaskChildOrder[0]); ++place)
        if (name == kTaskChildOrder[place])
            return place;
    return std::nullopt;
}

} // namespace

void mspiInsertTaskChild(HNMSPCXMLElement& task, const Ref<HNMSPCXMLNode>& child)
{
    std::optional<size_t> place = taskChildPlace(child->name());
    if (!place) {
        task.addChild(child);
        return;
    }
    std::vector<Ref<HNMSPCXMLNode>> children = task.children();
    for (size_t at = children.size(); at > 0; --at) {
        const Ref<HNMSPCXMLNode>& existing = children[at - 1];
        if (existing->kind() != HNMSPCXMLElementKind)
            continue;
        std::optional<size_t> existingPlace = taskChildPlace(existing->name());
        if (existingPlace && *existingPlace <= *place) {
            task.insertChild(child, existing->index() + 1);
            return;
        }
    }
    task.insertChild(child, 0);
}

std::optional<std::string> mspiString(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    std::optional<std::string> value = object.stringValueForXQuery(path, &error);
    if (error.isSet() && error.code != kZKMSPXQueryMultipleNodesError)
        return std::nullopt;
    return value;
}

std::optional<int64_t> mspiInt(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    int64_t value = object.intValueForXQuery(path, &error);
    if (error.isSet())
        return std::nullopt;
    return value;
}

std::optional<double> mspiFloat(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    double value = object.floatValueForXQuery(path, &error);
    if (error.isSet())
        return std::nullopt;
    return value;
}

std::optional<bool> mspiBool(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    bool value = object.boolValueForXQuery(path, &error);
    if (error.isSet())
        return std::nullopt;
    return value;
}

std::string mspiFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(arguments);
    return text;
}

} // namespace zk
