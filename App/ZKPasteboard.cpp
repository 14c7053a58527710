#include "App/ZKPasteboard.h"

#include "App/ZKLegacyArchive.h"
#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/XML/ZKTaskPaste.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>

namespace zk {

const char* const ZKTaskXMLPasteboardType = "com.varoworks.zarvik.pboard.tasks";
const char* const ZKResourcePasteboardType = "com.varoworks.zarvik.pboard.resources";
const char* const ZKStringPasteboardType = "public.utf8-plain-text";
const char* const ZKURLPasteboardType = "public.url";
const char* const ZKRTFPasteboardType = "public.rtf";
const char* const ZKVCardPasteboardType = "public.vcard";

namespace {

bool asks(const std::vector<std::string>& types, const char* type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The non-empty lines of the text, in order.
std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Text written into RTF: its markup characters escaped, everything beyond
// ASCII as Unicode escapes.
std::string rtfText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += char(c);
            ++i;
            continue;
        }
        // One UTF-8 sequence as its code point (UTF-16 units for RTF).
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        uint32_t code = c & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        i += size_t(length);
        auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(int16_t(uint16_t(u))) + "?"; };
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

// Names joined by ", ", each linked to its item's URL when it has one.
Data linkedRTF(const std::vector<std::pair<std::string, std::optional<std::string>>>& items)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0 ";
    bool first = true;
    for (const auto& [name, url] : items) {
        if (!first)
            rtf += ", ";
        first = false;
        if (url)
            rtf += "{\\field{\\*\\fldinst HYPERLINK \"" + rtfText(*url) + "\"}{\\fldrslt " + rtfText(name) + "}}";
        else
            rtf += rtfText(name);
    }
    rtf += "}";
    return Data(rtf.begin(), rtf.end());
}

template <class Item>
std::vector<Ref<Item>> inOutlineOrder(const std::vector<Ref<Item>>& items)
{
    ZKProjectItem::Items general(items.begin(), items.end());
    std::vector<Ref<Item>> ordered;
    for (const Ref<ZKProjectItem>& item : ZKProjectItem::orderedItemsForItems(general))
        if (Ref<Item> typed = dynamicRefCast<Item>(item))
            ordered.push_back(typed);
    return ordered;
}

} // namespace

void ZKPasteboard::clearContents()
{
    types_.clear();
    contents_.clear();
}

void ZKPasteboard::setData(Data data, const std::string& forType)
{
    if (!contents_.count(forType))
        types_.push_back(forType);
    contents_[forType] = std::move(data);
}

std::optional<Data> ZKPasteboard::dataForType(const std::string& type) const
{
    auto it = contents_.find(type);
    if (it == contents_.end())
        return std::nullopt;
    return it->second;
}

void ZKPasteboard::setString(const std::string& string, const std::string& forType)
{
    setData(Data(string.begin(), string.end()), forType);
}

std::optional<std::string> ZKPasteboard::stringForType(const std::string& type) const
{
    std::optional<Data> data = dataForType(type);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

// --- Tasks

std::vector<std::string> ZKTaskPasteboard::readablePasteboardTypes()
{
    return {ZKTaskXMLPasteboardType, ZKStringPasteboardType};
}

std::vector<std::string> ZKTaskPasteboard::writablePasteboardTypes()
{
    return {ZKTaskXMLPasteboardType};
}

std::vector<std::string> ZKTaskPasteboard::linkPasteboardTypes()
{
    return {ZKRTFPasteboardType, ZKURLPasteboardType};
}

bool ZKTaskPasteboard::writeTasks(const std::vector<Ref<ZKTask>>& tasks, const ZKTask::TaskSet* includingSubtasks,
                                  ZKPasteboard& pasteboard, const std::vector<std::string>& types)
{
    bool written = false;
    if (asks(types, ZKTaskXMLPasteboardType) && !tasks.empty()) {
        pasteboard.setData(xmlDataForTasks(tasks, includingSubtasks), ZKTaskXMLPasteboardType);
        written = true;
    }
    if (asks(types, ZKURLPasteboardType))
        if (std::optional<std::string> url = ZKTask::urlForTasks(inOutlineOrder(tasks)))
            pasteboard.setString(*url, ZKURLPasteboardType);
    return written;
}

bool ZKTaskPasteboard::writeTasksAsLink(const std::vector<Ref<ZKTask>>& tasks, ZKPasteboard& pasteboard,
                                        const std::vector<std::string>& types)
{
    std::vector<Ref<ZKTask>> ordered = inOutlineOrder(tasks);
    if (asks(types, ZKRTFPasteboardType)) {
        std::vector<std::pair<std::string, std::optional<std::string>>> items;
        for (const Ref<ZKTask>& task : ordered)
            items.emplace_back(task->title(), task->url());
        pasteboard.setData(linkedRTF(items), ZKRTFPasteboardType);
    }
    if (asks(types, ZKURLPasteboardType))
        if (std::optional<std::string> url = ZKTask::urlForTasks(ordered))
            pasteboard.setString(*url, ZKURLPasteboardType);
    return asks(types, ZKRTFPasteboardType) || asks(types, ZKURLPasteboardType);
}

std::optional<std::vector<Ref<ZKTask>>> ZKTaskPasteboard::readTasksFromPasteboard(const ZKPasteboard& pasteboard,
                                                                                 ZKScenario& intoScenario)
{
    if (std::optional<Data> xml = pasteboard.dataForType(ZKTaskXMLPasteboardType))
        return tasksFromXMLData(*xml, intoScenario);
    if (std::optional<std::string> text = pasteboard.stringForType(ZKStringPasteboardType)) {
        std::vector<Ref<ZKTask>> tasks;
        for (const std::string& line : nonEmptyLines(*text)) {
            Ref<ZKTask> task = make<ZKTask>();
            task->setTitle(line);
            tasks.push_back(task);
        }
        return tasks;
    }
    return std::nullopt;
}

std::vector<Ref<ZKTask>> ZKTaskPasteboard::referencesToTasksOnPasteboard(const ZKPasteboard& pasteboard,
                                                                        ZKScenario& inScenario)
{
    std::optional<Data> xml = pasteboard.dataForType(ZKTaskXMLPasteboardType);
    std::optional<ZKPasteDocumentSummary> summary = xml ? pasteDocumentSummary(*xml) : std::nullopt;
    std::vector<Ref<ZKTask>> tasks;
    if (!summary || summary->scenarioUUID != inScenario.scenarioUUID())
        return tasks;
    for (int32_t id : summary->topTaskIds)
        if (Ref<ZKTask> task = inScenario.taskWithIdentifier(id))
            tasks.push_back(task);
    return tasks;
}

// --- Resources

std::vector<std::string> ZKResourcePasteboard::readablePasteboardTypes()
{
    return {ZKResourcePasteboardType, ZKVCardPasteboardType, "ABPeopleUIDsPboardType", "ABGroupUIDsPboardType",
            ZKStringPasteboardType};
}

std::vector<std::string> ZKResourcePasteboard::writablePasteboardTypes()
{
    return {ZKResourcePasteboardType, ZKVCardPasteboardType};
}

bool ZKResourcePasteboard::writeResources(const std::vector<Ref<ZKResource>>& resources, ZKPasteboard& pasteboard,
                                          const std::vector<std::string>& types)
{
    bool written = false;
    if (asks(types, ZKResourcePasteboardType) && !resources.empty()) {
        ZKProject* project = resources.back()->scenario() ? resources.back()->scenario()->project() : nullptr;
        if (project) {
            ZKLegacyArchive archive(*project);
            if (std::optional<ValueDictionary> set = archive.archiveForResources(resources)) {
                if (ZKDocumentProtocol* document = project->document())
                    if (std::optional<std::filesystem::path> url = document->fileURL())
                        (*set)["_documentPath"] = Value(url->string());
                if (std::optional<Data> data = xmlPropertyListData(Value(std::move(*set)), nullptr)) {
                    pasteboard.setData(std::move(*data), ZKResourcePasteboardType);
                    written = true;
                }
            }
        }
    }
    std::vector<Ref<ZKResource>> ordered = inOutlineOrder(resources);
    if (asks(types, ZKRTFPasteboardType)) {
        std::vector<std::pair<std::string, std::optional<std::string>>> items;
        for (const Ref<ZKResource>& resource : ordered)
            items.emplace_back(resource->name(), ZKResource::urlForResources({resource}));
        pasteboard.setData(linkedRTF(items), ZKRTFPasteboardType);
        written = true;
    }
    if (asks(types, ZKURLPasteboardType))
        if (std::optional<std::string> url = ZKResource::urlForResources(ordered))
            pasteboard.setString(*url, ZKURLPasteboardType);
    return written;
}

std::optional<std::vector<Ref<ZKResource>>> ZKResourcePasteboard::readResourcesFromPasteboard(
    const ZKPasteboard& pasteboard, std::map<int64_t, Ref<ZKResource>>* withResourceMapping, ZKScenario& intoScenario)
{
    if (std::optional<Data> data = pasteboard.dataForType(ZKResourcePasteboardType)) {
        std::optional<Value> list = propertyListFromData(*data, nullptr);
        if (!list || !list->isDictionary() || !intoScenario.project())
            return std::nullopt;
        ZKLegacyArchive archive(*intoScenario.project());
        ZKLegacyArchive::ResourceMapping mapping;
        std::vector<Ref<ZKResource>> resources =
            archive.unarchiveResources(list->dictionaryValue(), &mapping, intoScenario);
        if (withResourceMapping)
            *withResourceMapping = std::move(mapping);
        return resources;
    }
    if (std::optional<std::string> text = pasteboard.stringForType(ZKStringPasteboardType)) {
        std::vector<std::string> lines = nonEmptyLines(*text);
        if (lines.empty())
            return std::nullopt;
        std::vector<Ref<ZKResource>> resources;
        for (const std::string& line : lines) {
            Ref<ZKResource> resource = make<ZKResource>();
            resource->setName(line);
            resources.push_back(resource);
        }
        return resources;
    }
    return std::nullopt;
}

std::optional<std::vector<Ref<ZKResource>>> ZKResourcePasteboard::referencesToResourcesOnPasteboard(
    const ZKPasteboard& pasteboard, ZKScenario& inScenario)
{
    std::optional<Data> data = pasteboard.dataForType(ZKResourcePasteboardType);
    std::optional<Value> list = data ? propertyListFromData(*data, nullptr) : std::nullopt;
    if (!list || !list->isDictionary())
        return std::nullopt;
    const ValueDictionary& archive = list->dictionaryValue();
    auto uuid = archive.find("uuid");
    if (uuid == archive.end() || !uuid->second.isString() || uuid->second.stringValue() != inScenario.scenarioUUID())
        return std::nullopt;
    std::vector<Ref<ZKResource>> resources;
    if (auto top = archive.find("topResources"); top != archive.end() && top->second.isArray())
        for (const Value& id : top->second.arrayValue())
            if (id.isNumber())
                if (Ref<ZKResource> resource = inScenario.resourceWithIdentifier(id.integerValue()))
                    resources.push_back(resource);
    return resources;
}

} // namespace zk
