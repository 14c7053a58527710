#include "App/ZKPasteboard.h"

#include "App/ZKLegacyArchive.h"
#include "App/ZKResourceVCard.h"
#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/XML/ZKTaskPaste.h"
#include "Platform/AddressBook/AddressBook.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

const char* const ZKTaskXMLPasteboardType = "com.varoworks.zarvik.pboard.tasks";
const char* const ZKResourcePasteboardType = "com.varoworks.zarvik.pboard.resources";
const char* const ZKABPeopleUIDsPasteboardType = "ABPeopleUIDsPboardType";
const char* const ZKABGroupUIDsPasteboardType = "ABGroupUIDsPboardType";
const char* const ZKABGroupsUIDsPasteboardType = "ABGroupsUIDsPboardType";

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

// --- Tasks

std::vector<std::string> ZKTaskPasteboard::readablePasteboardTypes()
{
    return {ZKTaskXMLPasteboardType, TYPasteboardTypeString};
}

std::vector<std::string> ZKTaskPasteboard::writablePasteboardTypes()
{
    return {ZKTaskXMLPasteboardType};
}

std::vector<std::string> ZKTaskPasteboard::linkPasteboardTypes()
{
    return {TYPasteboardTypeRTF, TYPasteboardTypeURL};
}

std::string ZKTaskPasteboard::nativePasteboardType()
{
    return ZKTaskXMLPasteboardType;
}

bool ZKTaskPasteboard::writeTasks(const std::vector<Ref<ZKTask>>& tasks, const ZKTask::TaskSet* includingSubtasks,
                                  TYPasteboard& pasteboard, const std::vector<std::string>& types)
{
    bool written = false;
    if (asks(types, ZKTaskXMLPasteboardType) && !tasks.empty()) {
        pasteboard.setData(xmlDataForTasks(tasks, includingSubtasks), ZKTaskXMLPasteboardType);
        written = true;
    }
    if (asks(types, TYPasteboardTypeURL))
        if (std::optional<std::string> url = ZKTask::urlForTasks(inOutlineOrder(tasks)))
            pasteboard.setString(*url, TYPasteboardTypeURL);
    return written;
}

bool ZKTaskPasteboard::writeTasksAsLink(const std::vector<Ref<ZKTask>>& tasks, TYPasteboard& pasteboard,
                                        const std::vector<std::string>& types)
{
    std::vector<Ref<ZKTask>> ordered = inOutlineOrder(tasks);
    if (asks(types, TYPasteboardTypeRTF)) {
        std::vector<std::pair<std::string, std::optional<std::string>>> items;
        for (const Ref<ZKTask>& task : ordered)
            items.emplace_back(task->title(), task->url());
        pasteboard.setData(linkedRTF(items), TYPasteboardTypeRTF);
    }
    if (asks(types, TYPasteboardTypeURL))
        if (std::optional<std::string> url = ZKTask::urlForTasks(ordered))
            pasteboard.setString(*url, TYPasteboardTypeURL);
    return asks(types, TYPasteboardTypeRTF) || asks(types, TYPasteboardTypeURL);
}

std::optional<std::vector<Ref<ZKTask>>> ZKTaskPasteboard::readTasksFromPasteboard(const TYPasteboard& pasteboard,
                                                                                 ZKScenario& intoScenario)
{
    if (std::optional<Data> xml = pasteboard.dataForType(ZKTaskXMLPasteboardType))
        return tasksFromXMLData(*xml, intoScenario);
    if (std::optional<std::string> text = pasteboard.stringForType(TYPasteboardTypeString)) {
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

std::vector<Ref<ZKTask>> ZKTaskPasteboard::referencesToTasksOnPasteboard(const TYPasteboard& pasteboard,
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
    return {ZKResourcePasteboardType, TYPasteboardTypeVCard, ZKABPeopleUIDsPasteboardType, ZKABGroupUIDsPasteboardType,
            TYPasteboardTypeString};
}

std::vector<std::string> ZKResourcePasteboard::writablePasteboardTypes()
{
    return {ZKResourcePasteboardType, TYPasteboardTypeVCard};
}

std::vector<std::string> ZKResourcePasteboard::linkPasteboardTypes()
{
    return ZKTaskPasteboard::linkPasteboardTypes();
}

std::string ZKResourcePasteboard::nativePasteboardType()
{
    return ZKResourcePasteboardType;
}

bool ZKResourcePasteboard::writeResources(const std::vector<Ref<ZKResource>>& resources, TYPasteboard& pasteboard,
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
                written = pasteboard.setPropertyList(Value(std::move(*set)), ZKResourcePasteboardType);
            }
        }
    }
    std::vector<Ref<ZKResource>> ordered = inOutlineOrder(resources);
    if (asks(types, TYPasteboardTypeRTF)) {
        std::vector<std::pair<std::string, std::optional<std::string>>> items;
        for (const Ref<ZKResource>& resource : ordered)
            items.emplace_back(resource->name(), ZKResource::urlForResources({resource}));
        pasteboard.setData(linkedRTF(items), TYPasteboardTypeRTF);
        written = true;
    }
    if (asks(types, TYPasteboardTypeURL))
        if (std::optional<std::string> url = ZKResource::urlForResources(ordered))
            pasteboard.setString(*url, TYPasteboardTypeURL);
    // Contact cards, for address books and mail programs; like the URL, they
    // do not decide whether the copy succeeded.
    if (asks(types, TYPasteboardTypeVCard) && !ordered.empty())
        pasteboard.setString(vCardTextForResources(ordered), TYPasteboardTypeVCard);
    return written;
}

namespace {

// The identifiers of a property list of address-book card identifiers; none
// when the pasteboard holds no such list under the type.
std::optional<std::vector<std::string>> cardIdentifiers(const TYPasteboard& pasteboard, const char* type)
{
    if (!pasteboard.availableTypeFromArray({type}))
        return std::nullopt;
    Value list = pasteboard.propertyListForType(type);
    if (!list.isArray())
        return std::nullopt;
    std::vector<std::string> identifiers;
    for (const Value& identifier : list.arrayValue())
        if (identifier.isString())
            identifiers.push_back(identifier.stringValue());
    return identifiers;
}

std::vector<Ref<ZKResource>> resourcesForCards(const std::vector<Ref<AddressBookRecord>>& records,
                                               ZKScenario& intoScenario)
{
    std::vector<Ref<ZKResource>> resources;
    for (const Ref<AddressBookRecord>& record : records)
        resources.push_back(ZKResourcePasteboard::makeResourceFromAddressBookRecord(record, intoScenario));
    return resources;
}

} // namespace

std::optional<std::vector<Ref<ZKResource>>> ZKResourcePasteboard::readResourcesFromPasteboard(
    const TYPasteboard& pasteboard, std::map<int64_t, Ref<ZKResource>>* withResourceMapping, ZKScenario& intoScenario)
{
    if (pasteboard.availableTypeFromArray({ZKResourcePasteboardType})) {
        Value list = pasteboard.propertyListForType(ZKResourcePasteboardType);
        if (!list.isDictionary() || !intoScenario.project())
            return std::nullopt;
        ZKLegacyArchive archive(*intoScenario.project());
        ZKLegacyArchive::ResourceMapping mapping;
        std::vector<Ref<ZKResource>> resources = archive.unarchiveResources(list.dictionaryValue(), &mapping, intoScenario);
        if (withResourceMapping)
            *withResourceMapping = std::move(mapping);
        return resources;
    }
    // Groups, then persons, of the address book by identifier; identifiers
    // of cards the address book does not have are passed over. Contacts
    // programs name the group list either way.
    for (const char* type : {ZKABGroupsUIDsPasteboardType, ZKABGroupUIDsPasteboardType, ZKABPeopleUIDsPasteboardType}) {
        std::optional<std::vector<std::string>> identifiers = cardIdentifiers(pasteboard, type);
        if (!identifiers)
            continue;
        Ref<AddressBook> book = ZKResource::sharedAddressBook();
        std::vector<Ref<AddressBookRecord>> records;
        for (const std::string& identifier : *identifiers)
            if (Ref<AddressBookRecord> record = book->recordForUniqueId(identifier))
                records.push_back(record);
        return resourcesForCards(records, intoScenario);
    }
    if (pasteboard.availableTypeFromArray({TYPasteboardTypeVCard})) {
        std::optional<std::string> text = pasteboard.stringForType(TYPasteboardTypeVCard);
        Error error;
        std::optional<std::vector<Ref<AddressBookRecord>>> records =
            text ? addressBookRecordsFromVCardText(*text, &error) : std::nullopt;
        if (!records) {
            logWarning("The pasted contact cards cannot be read: " +
                       (text ? error.localizedDescription : std::string("they are not UTF-8 text.")));
            return std::nullopt;
        }
        return resourcesForCards(*records, intoScenario);
    }
    if (std::optional<std::string> text = pasteboard.stringForType(TYPasteboardTypeString)) {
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

Ref<ZKResource> ZKResourcePasteboard::makeResourceFromAddressBookRecord(const Ref<AddressBookRecord>& record,
                                                                      ZKScenario& inScenario)
{
    if (Ref<ZKResource> root = inScenario.rootResource())
        if (Ref<ZKResource> linked = root->descendentWithAddressBookRecord(*record))
            return linked;
    Ref<ZKResource> resource = make<ZKResource>();
    resource->setAddressBookRecord(record);
    resource->getInfoFromAddressBook();
    return resource;
}

std::optional<std::vector<Ref<ZKResource>>> ZKResourcePasteboard::referencesToResourcesOnPasteboard(
    const TYPasteboard& pasteboard, ZKScenario& inScenario)
{
    Value list = pasteboard.propertyListForType(ZKResourcePasteboardType);
    if (!list.isDictionary())
        return std::nullopt;
    const ValueDictionary& archive = list.dictionaryValue();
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
