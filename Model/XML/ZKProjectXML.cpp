// The "project" element of the plan's table of contents: title and
// identifier counters, the list of scenario documents, the settings block,
// the project's own content and user data, the user-data keys of tasks and
// resources, saved filters, publish actions and the remaining options, in
// that fixed order.

#include "Model/Plan/ZKProject.h"

#include "Model/ViewState/TYPageAdornment.h"

#include "Model/Formatting/ZKTimeSpanFormatter.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Style/VSStyleContext.h"

#include <algorithm>
#include <charconv>

namespace zk {

namespace {

constexpr const char* internalInconsistencyDomain = "ZKInternalInconsistencyErrorDomain";
constexpr const char* projectXMLErrorDomain = "Zarvik";
// The name under which the unsaved filter of the outline travels.
constexpr const char* customFilterName = "com.varoworks.Zarvik3:CustomFilter";
// The key of the predicate format in the archived form of a filter.
constexpr const char* predicateFormatKey = "NSPredicateFormat";

std::optional<std::string> elementText(VFXMLCursor& cursor, std::string_view name)
{
    return readStringStoringWithKey(nullptr, {}, cursor, name);
}

// The archived form of a predicate: a binary property list holding its
// format text, written as Base64.
std::string archivedPredicate(const Predicate& predicate)
{
    ValueDictionary archive;
    archive[predicateFormatKey] = Value(predicate.predicateFormat());
    return base64EncodedString(propertyListData(Value(std::move(archive)), PropertyListFormat::Binary));
}

// Both forms a "filter" text may take: Base64 of an archive holding the
// format, or the format text itself. None when neither gives a predicate.
Ref<Predicate> predicateFromFilterText(const std::string& text)
{
    if (std::optional<Data> data = base64DecodedDataIgnoringWhitespace(text)) {
        std::optional<Value> archive = propertyListFromData(*data, nullptr);
        if (archive && archive->isDictionary()) {
            const ValueDictionary& dictionary = archive->dictionaryValue();
            auto found = dictionary.find(predicateFormatKey);
            if (found != dictionary.end() && found->second.isString()) {
                if (Ref<Predicate> predicate = Predicate::predicateWithFormat(found->second.stringValue(), nullptr))
                    return predicate;
            }
        }
    }
    return Predicate::predicateWithFormat(text, nullptr);
}

std::optional<int64_t> decimalNumber(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

void writeKeyList(VFXMLDocument& document, const char* elementName, const std::vector<std::string>& keys)
{
    if (keys.empty())
        return;
    document.pushElement(elementName);
    document.pushElement("user-data");
    for (const std::string& key : keys) {
        document.appendElement("key", std::string_view(key));
        document.appendElement("null");
    }
    document.popElement();
    document.popElement();
}

// "key" and "null" pairs; keys join the list once, in the order read. A
// wrapper without its "user-data" leaves the list as it was.
void readKeyList(VFXMLCursor& cursor, const char* elementName, std::vector<std::string>& keys,
                 ZKObject::KeySet& keySet)
{
    if (!cursor.openNextChildElementNamed(elementName))
        return;
    if (cursor.openNextChildElementNamed("user-data")) {
        while (std::optional<std::string> key = elementText(cursor, "key")) {
            if (cursor.openNextChildElementNamed("null"))
                cursor.closeElement();
            if (std::find(keys.begin(), keys.end(), *key) == keys.end())
                keys.push_back(*key);
        }
        cursor.closeElement();
        keySet = ZKObject::KeySet(keys.begin(), keys.end());
    }
    cursor.closeElement();
}

} // namespace

std::string ZKProject::idRefString() const { return idPrefix() + std::to_string(objectId()); }

bool ZKProject::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                 Error* error)
{
    if (!styleContext() || styleContext()->isInvalidated()) {
        logWarning("Invalid style context");
        return fail(error, internalInconsistencyDomain, 0,
                    "Entered -[" + objectDescription() +
                        " writeContentsXML:attachmentArchiveContext:error:] after the project's styleContext has "
                        "been invalidated. This will result in corrupt data.");
    }
    if (!title_.empty())
        document.appendElement("title", std::string_view(title_));
    document.appendElementContainingInteger("next-task-id", nextTaskId_);
    document.appendElementContainingInteger("next-resource-id", nextResourceId_);

    for (const Ref<ZKScenarioPlaceholder>& placeholder : scenarios_) {
        document.pushElement(ZKScenario::xmlElementName());
        document.setAttribute("id", std::string_view(placeholder->scenarioUUID()));
        document.setAttribute("name", std::string_view(placeholder->name()));
        document.setAttribute("filename", std::string_view(placeholder->filename()));
        document.popElement();
    }

    writeSettingsXML(document, attachmentArchiveContext, error);

    ZKObject::writeContentsXML(document, attachmentArchiveContext, error);
    document.topElement()->removeAttribute("id");

    writeKeyList(document, "task-user-data-keys", taskUserDataKeys_);
    writeKeyList(document, "resource-user-data-keys", resourceUserDataKeys_);

    std::vector<Ref<ZKFilter>> saved;
    for (const auto& [identifier, filter] : filters_) {
        if (filter && filter->predicate())
            saved.push_back(filter);
    }
    std::stable_sort(saved.begin(), saved.end(),
                     [](const Ref<ZKFilter>& a, const Ref<ZKFilter>& b) { return a->compareName(*b) < 0; });
    for (const Ref<ZKFilter>& filter : saved) {
        // The readable format beside the archive, for people reading the file.
        document.appendString("\n");
        document.topElement()->appendChild(VFXMLComment(filter->predicate()->predicateFormat()));
        document.pushElement("filter");
        document.appendString(archivedPredicate(*filter->predicate()));
        document.setAttribute("name", std::string_view(filter->name()));
        document.setAttribute("flat", int32_t(filter->displayFlatLeaves() ? 1 : 0));
        document.setAttribute("id", std::string_view(filter->filterId()));
        document.popElement();
    }

    for (const Ref<ZKPublishSubscribeAction>& action : publishingActions_) {
        document.pushElement("publish");
        writeBoolValue(publishAllocations(), document, "publish-allocations");
        writeBoolValue(subscribeToAllocations(), document, "subscribe-to-allocations");
        zk::writeContentsXML(action->propertyList(), document);
        document.popElement();
    }

    if (publishOnSave_)
        document.appendElement("publish-on-save");
    document.appendElementContainingInteger("subscribe-refresh", int32_t(uint32_t(subscribeRefreshMinutes_)));

    document.pushElement("leveling");
    if (levelUpdatesSelectedTasks())
        document.appendElement("updates-selected-tasks");
    if (levelConstrainsCompletionDate())
        document.appendElement("constrains-completion-date");
    if (minimumSplitDuration_ != 0)
        document.appendElementContainingDouble("minimum-split-duration", minimumSplitDuration_);
    document.popElement();

    if (rescheduleUpdatesSelectedTasks()) {
        document.pushElement("rescheduling");
        document.appendElement("updates-selected-tasks");
        document.popElement();
    }

    if (printInfo_) {
        document.pushElement("printinfo-dictionary");
        zk::writeContentsXML(*printInfo_, document);
        document.popElement();
    }

    if (pageAdornment_)
        pageAdornment_->writeContentsXML(document, attachmentArchiveContext, error);

    if (skipQuickLook_)
        document.appendElement("skip-quicklook-saving");

    for (const auto& [client, identifier] : publishingClientDocumentIdentifiers_) {
        document.pushElement("publishing-client");
        document.setAttribute("client-identifier", std::string_view(client));
        document.setAttribute("document-identifier", std::string_view(std::to_string(identifier)));
        document.popElement();
    }
    return true;
}

bool ZKProject::writeSettingsXML(VFXMLDocument& document, ZKAttachmentArchiveContext*, Error*)
{
    document.pushElement("date-display");
    document.setAttribute("dates", displayDates() ? "true" : "false");
    document.setAttribute("times", displayTimes() ? "true" : "false");
    document.setAttribute("seconds", displaySeconds() ? "true" : "false");
    document.popElement();
    document.appendElement("numbering-style", useFlatNumbering() ? "flat" : "wbs");
    if (!showHeadingNumbers())
        document.appendElement("no-numbers");
    if (autoLevelResources())
        document.appendElement("auto-level");
    document.appendElementContainingDouble("critical-path-slack", criticalPathSlackLimit_);
    document.appendElement("currency-format", std::string_view(selectedCurrency_ ? selectedCurrency_->displayName()
                                                                                  : std::string()));
    document.pushElement("duration-format");
    ZKTimeSpanFormatter::writeAttributesXML(*sharedDurationFormatter_, document);
    document.popElement();
    document.pushElement("effort-format");
    ZKTimeSpanFormatter::writeAttributesXML(*sharedEffortFormatter_, document);
    document.popElement();
    return true;
}

bool ZKProject::readSettingsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext*, Error*)
{
    if (cursor.openNextChildElementNamed("date-display")) {
        setFlag(DisplayDates, VFXMLBoolFromAttributeText(cursor.attributeNamed("dates")));
        setFlag(DisplayTimes, VFXMLBoolFromAttributeText(cursor.attributeNamed("times")));
        setFlag(DisplaySeconds, VFXMLBoolFromAttributeText(cursor.attributeNamed("seconds")));
        cursor.closeElement();
    }
    if (std::optional<std::string> style = elementText(cursor, "numbering-style")) {
        if (*style == "flat")
            setFlag(FlatNumbering, true);
        else if (*style == "wbs")
            setFlag(FlatNumbering, false);
    }
    setFlag(ShowNumbering, !readBool(nullptr, {}, cursor, "no-numbers"));
    setFlag(AutoLevelResources, readBool(nullptr, {}, cursor, "auto-level"));
    if (std::optional<float> slack = readFloatNumber(nullptr, {}, cursor, "critical-path-slack"))
        criticalPathSlackLimit_ = *slack;
    if (std::optional<std::string> name = elementText(cursor, "currency-format"); name && !name->empty()) {
        if (Ref<ZKCurrency> currency = ZKCurrency::currencyForDisplayName(*name))
            selectedCurrency_ = currency;
    }
    if (cursor.openNextChildElementNamed(ZKTimeSpanFormatter::xmlElementNameString)) {
        ZKTimeSpanFormatter::readAttributesXML(*sharedEffortFormatter_, cursor);
        ZKTimeSpanFormatter::readAttributesXML(*sharedDurationFormatter_, cursor);
        cursor.closeElement();
    }
    if (cursor.openNextChildElementNamed("duration-format")) {
        ZKTimeSpanFormatter::readAttributesXML(*sharedDurationFormatter_, cursor);
        cursor.closeElement();
    }
    if (cursor.openNextChildElementNamed("effort-format")) {
        ZKTimeSpanFormatter::readAttributesXML(*sharedEffortFormatter_, cursor);
        cursor.closeElement();
    }
    return true;
}

bool ZKProject::readContentsXML(VFXMLCursor& cursor, const VFFileWrapper& mainFileWrapper,
                                ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    const Ref<VFFileWrapper> package(const_cast<VFFileWrapper*>(&mainFileWrapper));
    return readContentsXML(
        cursor,
        [package](const std::string& filename, Error* error) -> std::optional<Data> {
            const VFFileWrapper* member = package->fileWrapperNamed(filename);
            if (member && member->isRegularFile())
                return member->regularFileContents();
            fail(error, projectXMLErrorDomain, 0,
                 formatLocalized("Unable to load scenario from filename \"%@\".", {filename}));
            return std::nullopt;
        },
        attachmentArchiveContext, error);
}

bool ZKProject::readContentsXML(VFXMLCursor& cursor, const DataForFilename& getDataBlockForFilename,
                                ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    if (std::optional<std::string> title = elementText(cursor, "title"))
        title_ = *title;
    nextTaskId_ = readIntegerNumber(nullptr, {}, cursor, "next-task-id").value_or(0);
    nextResourceId_ = readIntegerNumber(nullptr, {}, cursor, "next-resource-id").value_or(0);

    // The scenario list is read in full before the project's present
    // scenarios and actions go, so that a refused plan leaves them as they
    // were.
    std::vector<Ref<ZKScenarioPlaceholder>> placeholders;
    while (cursor.openNextChildElementNamed(ZKScenario::xmlElementName())) {
        const std::string name = cursor.attributeNamed("name").value_or(std::string());
        const std::string filename = cursor.attributeNamed("filename").value_or(std::string());
        const std::optional<std::string> uuid = cursor.attributeNamed("id");
        cursor.closeElement();
        const std::string member = filename.empty() ? name + ".xml" : filename;
        // The name comes from the document and picks a member of the package:
        // it must name one member, never a path.
        if (!VFIsSinglePathComponent(member))
            return fail(error, projectXMLErrorDomain, 0,
                        formatLocalized("The scenario \"%@\" names the file \"%@\", which is not a file of the plan.",
                                        {name, member}));
        std::optional<Data> data = getDataBlockForFilename(member, error);
        if (!data)
            return false;
        auto placeholder = make<ZKScenarioPlaceholder>(name, std::move(data));
        placeholder->setFilename(filename);
        if (uuid)
            placeholder->setScenarioUUID(*uuid);
        placeholders.push_back(placeholder);
    }

    for (const Ref<ZKScenarioPlaceholder>& placeholder : scenarios_) {
        if (const Ref<ZKScenario>& scenario = placeholder->scenarioIfLoaded())
            scenario->invalidate();
    }
    scenarios_.clear();
    for (const Ref<ZKPublishSubscribeAction>& action : publishingActions_)
        action->removeFromProject();
    publishingActions_.clear();

    for (const Ref<ZKScenarioPlaceholder>& placeholder : placeholders) {
        scenarios_.push_back(placeholder);
        if (!placeholder->scenarioUUID().empty())
            continue;
        // Without an "id" the placeholder learns its identifier by loading.
        Ref<ZKScenario> scenario = placeholder->scenarioInProject(*this, error);
        if (!scenario)
            return false;
        placeholder->setScenarioUUID(scenario->scenarioUUID());
    }

    readSettingsXML(cursor, attachmentArchiveContext, error);
    ZKObject::readContentsXML(cursor, attachmentArchiveContext, error);
    if (userData()) {
        for (const auto& [key, value] : *userData()) {
            if (std::find(projectUserDataKeys_.begin(), projectUserDataKeys_.end(), key) == projectUserDataKeys_.end())
                projectUserDataKeys_.push_back(key);
        }
        projectUserDataKeySet_ = KeySet(projectUserDataKeys_.begin(), projectUserDataKeys_.end());
    }

    readKeyList(cursor, "task-user-data-keys", taskUserDataKeys_, taskUserDataKeySet_);
    readKeyList(cursor, "resource-user-data-keys", resourceUserDataKeys_, resourceUserDataKeySet_);

    while (cursor.openNextChildElementNamed("filter")) {
        const std::optional<std::string> identifier = cursor.attributeNamed("id");
        const std::string name = cursor.attributeNamed("name").value_or(std::string());
        const bool flat = VFXMLIntValue(cursor.attributeNamed("flat").value_or(std::string())) != 0;
        const std::string text = cursor.currentElement()->characterData();
        cursor.closeElement();
        if (text.empty())
            continue;
        Ref<Predicate> predicate = predicateFromFilterText(text);
        if (!predicate)
            continue;
        auto filter = make<ZKFilter>();
        filter->setName(name);
        filter->setDisplayFlatLeaves(flat);
        filter->setPredicate(predicate);
        if (name == customFilterName) {
            if (identifier)
                filter->setFilterId(*identifier);
            customFilter_ = filter;
            continue;
        }
        // A saved filter is kept under its identifier; one without is dropped.
        if (!identifier || identifier->empty())
            continue;
        filter->setFilterId(*identifier);
        filters_[*identifier] = filter;
    }

    while (cursor.openNextChildElementNamed("publish")) {
        ValueDictionary properties;
        zk::readContentsXML(properties, cursor);
        if (Ref<ZKPublishSubscribeAction> action = ZKPublishSubscribeAction::actionWithProject(this, properties))
            publishingActions_.push_back(action);
        setFlag(PublishAllocations, readBoolFromCursor(cursor, "publish-allocations"));
        setFlag(SubscribeToAllocations, readBoolFromCursor(cursor, "subscribe-to-allocations"));
        cursor.closeElement();
    }

    publishOnSave_ = readBool(nullptr, {}, cursor, "publish-on-save");
    subscribeRefreshMinutes_ = readIntegerNumber(nullptr, {}, cursor, "subscribe-refresh").value_or(0);

    if (cursor.openNextChildElementNamed("leveling")) {
        setFlag(LevelUpdatesSelectedTasks, readBool(nullptr, {}, cursor, "updates-selected-tasks"));
        setFlag(LevelConstrainsCompletionDate, readBool(nullptr, {}, cursor, "constrains-completion-date"));
        if (std::optional<double> split = readDoubleNumber(nullptr, {}, cursor, "minimum-split-duration"))
            minimumSplitDuration_ = *split;
        cursor.closeElement();
    }
    if (cursor.openNextChildElementNamed("rescheduling")) {
        setFlag(RescheduleUpdatesSelectedTasks, readBool(nullptr, {}, cursor, "updates-selected-tasks"));
        cursor.closeElement();
    }
    if (cursor.openNextChildElementNamed("printinfo-dictionary")) {
        ValueDictionary printInfo;
        zk::readContentsXML(printInfo, cursor);
        printInfo_ = std::move(printInfo);
        cursor.closeElement();
    }
    if (cursor.openNextChildElementNamed(TYPageAdornment::xmlElementNameString)) {
        Ref<TYPageAdornment> adornment = make<TYPageAdornment>(this);
        adornment->readContentsXML(cursor, attachmentArchiveContext, nullptr);
        pageAdornment_ = adornment;
        cursor.closeElement();
    }
    skipQuickLook_ = readBool(nullptr, {}, cursor, "skip-quicklook-saving");

    while (cursor.openNextChildElementNamed("publishing-client")) {
        const std::optional<std::string> client = cursor.attributeNamed("client-identifier");
        const std::optional<int64_t> identifier = decimalNumber(cursor.attributeNamed("document-identifier"));
        cursor.closeElement();
        if (client && identifier)
            publishingClientDocumentIdentifiers_[*client] = *identifier;
    }
    return true;
}

} // namespace zk
