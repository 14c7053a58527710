#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEResourceMapper.h"

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECalendarMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEProjectMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cstdlib>

namespace zk {

namespace {

// The field ids of MS Project's custom text fields Text1 to Text30, as its
// own XML saves name them; they are not evenly spaced.
constexpr size_t kCustomTextFields = 30;
constexpr long kTaskTextFieldIds[kCustomTextFields] = {
    188743731, 188743734, 188743737, 188743740, 188743743, 188743746, 188743747, 188743748, 188743749, 188743750,
    188743997, 188743998, 188743999, 188744000, 188744001, 188744002, 188744003, 188744004, 188744005, 188744006,
    188744007, 188744008, 188744009, 188744010, 188744011, 188744012, 188744013, 188744014, 188744015, 188744016};
constexpr long kResourceTextFieldIds[kCustomTextFields] = {
    205520904, 205520905, 205520926, 205520927, 205520928, 205520993, 205520994, 205520995, 205520996, 205520997,
    205521121, 205521122, 205521123, 205521124, 205521125, 205521126, 205521127, 205521128, 205521129, 205521130,
    205521131, 205521132, 205521133, 205521134, 205521135, 205521136, 205521137, 205521138, 205521139, 205521140};

// A number the plan must hold as one.
double requiredFloat(MSPENode element)
{
    std::string text = mspeText(element);
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin)
        mspiFailure("Failed to get float value from XML node: " + text);
    return value;
}

} // namespace

MSPENode MSPEResourceMapper::newDummyResourceWithMapper(MSPEMapper& mapper)
{
    MSPEWriter& writer = mapper.writer();
    MSPENode resource = writer.make("Resource");
    std::string id = std::to_string(MSPEMapper::nextResourceID());
    writer.add(resource, "UID", id);
    writer.add(resource, "ID", id);
    writer.add(resource, "Type", "1");
    writer.add(resource, "IsNull", "0");
    return resource;
}

MSPENode MSPEResourceMapper::newResourceFromZKLXResource(MSPENode resource, MSPENode parent)
{
    std::optional<std::string> id = mspeAttribute(resource, "id");
    if (!id)
        mspiFailure(mspFormat("Resource <%p> has no 'id' attribute.", static_cast<void*>(resource)));
    std::optional<std::string> name = mspeChildText(resource, "name");
    if (parent)
        logInfo("  Mapping Resource id='" + *id + "' name='" + name.value_or("") + "'");
    else
        logInfo("  Mapping Top Resource id='" + *id + "'");
    resourceCalendarUID_ = mapper_.calendarMapper().mapCalendarForResource(resource, parent);
    std::string type = mspeChildText(resource, "type").value_or("");
    if (type != "Staff" && type != "Equipment" && type != "Material")
        return nullptr;

    MSPEWriter& writer = mapper_.writer();
    MSPEOwnedNodes owned;
    MSPENode element = writer.make("Resource");
    owned.nodes.push_back(element);
    std::string uid = mapper_.idMapper().resourceUIDFromZklxResourceId(*id);
    std::string resourceId = std::to_string(MSPEMapper::nextResourceID());
    std::map<std::string, std::string>& uidToId = mapper_.projectMapper()->resourceUidToIdMap();
    if (uidToId.count(uid))
        mspiFailure("Duplicated Resource UID='" + uid + "' found (zklx Resource id='" + *id + "').");
    uidToId[uid] = resourceId;
    writer.add(element, "UID", uid);
    writer.add(element, "ID", resourceId);
    if (name)
        writer.add(element, "Name", mspeLineText(*name));
    writer.add(element, "Type", type == "Material" ? "0" : "1");
    MSPENode units = mspeChild(resource, "units-available");
    writer.add(element, "MaxUnits", mspFormat("%f", units ? requiredFloat(units) : 1.0));
    if (MSPENode efficiency = mspeChild(resource, "efficiency")) {
        double value = requiredFloat(efficiency);
        if (value != 1.0)
            logWarning(mspFormat("WARINING: MS Project doesn't support the Zarvik 'efficiency' attribute for "
                                 "resources. Efficiency=%.02f%% in resource '%s' is ignored.",
                                 value * 100, name.value_or("").c_str()));
    }
    writer.add(element, "IsNull", "0");
    if (MSPENode note = mspeChild(resource, "note"))
        if (std::optional<std::string> text = mspeNotesFromZKLXNote(note))
            writer.add(element, "Notes", *text);
    if (MSPENode userData = mspeChild(resource, "user-data"))
        MSPEUserDataMapper(mapper_, false).addExtendedAttributesFromUserData(userData, element);
    if (std::optional<double> costPerUse = mspeChildNumber(resource, "cost-per-use"))
        writer.add(element, "CostPerUse", mspFormat("%.02f", *costPerUse * 100));
    if (std::optional<std::string> rate = mspeChildText(resource, "cost-per-hour")) {
        writer.add(element, "StandardRate", *rate);
        writer.add(element, "StandardRateFormat", "2");
    }
    if (std::optional<std::string> email = mspeChildText(resource, "email-address"))
        writer.add(element, "EmailAddress", *email);
    if (resourceCalendarUID_ >= 0)
        writer.add(element, "CalendarUID", std::to_string(resourceCalendarUID_));
    const std::vector<MSPEBaseline>& baselines = mapper_.zklxBaselines();
    if (!baselines.empty()) {
        logInfo("  Mapping " + std::to_string(baselines.size()) + " baselines for Resource ...");
        for (size_t number = 0; number < baselines.size(); ++number)
            if (baselines[number].getResourceById(*id)) {
                MSPENode baseline = writer.add(element, "Baseline");
                writer.add(baseline, "Number", std::to_string(number));
            }
    }
    owned.nodes.clear();
    return element;
}

std::optional<std::string> mspeNotesFromZKLXNote(MSPENode note)
{
    MSPENode text = mspeChild(note, "text");
    if (!text)
        return std::nullopt;
    std::string notes;
    for (MSPENode paragraph : mspeChildren(text, "p")) {
        for (MSPENode run : mspeChildren(paragraph, "run"))
            for (MSPENode literal : mspeChildren(run, "lit"))
                notes += mspeText(literal);
        notes += "\n";
    }
    return notes;
}

void MSPEUserDataMapper::addExtendedAttributesFromUserData(MSPENode userData, MSPENode toElement)
{
    std::vector<MSPENode> keys = mspeChildren(userData, "key");
    std::vector<MSPENode> values = mspeChildren(userData, "string");
    if (keys.size() != values.size())
        mspiFailure("Keys and Values mismatch number.");
    MSPEWriter& writer = mapper_.writer();
    for (size_t index = 0; index < keys.size(); ++index) {
        std::string name = mspeText(keys[index]);
        std::optional<std::string> fieldId = getExtendedAttributeIdByName(name);
        if (!fieldId)
            fieldId = addExtendedAttribute(name);
        if (!fieldId || fieldId->empty())
            continue;
        MSPENode attribute = writer.add(toElement, "ExtendedAttribute");
        writer.add(attribute, "FieldID", *fieldId);
        writer.add(attribute, "Value", mspeLineText(mspeText(values[index])));
    }
}

std::optional<std::string> MSPEUserDataMapper::getExtendedAttributeIdByName(const std::string& name)
{
    std::map<std::string, std::string>& registry = mapper_.extendedAttributeIds(isTask_);
    auto found = registry.find(name);
    if (found == registry.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> MSPEUserDataMapper::addExtendedAttribute(const std::string& name)
{
    MSPENode project = mapper_.mspdiProject();
    if (!project)
        mspiFailure("Failed to get Project XML document from the Mapper.");
    MSPEWriter& writer = mapper_.writer();
    MSPENode definitions = mspeChild(project, "ExtendedAttributes");
    if (!definitions)
        definitions = writer.add(project, "ExtendedAttributes");
    std::map<std::string, std::string>& registry = mapper_.extendedAttributeIds(isTask_);
    const size_t n = registry.size();
    if (n >= kCustomTextFields) {
        logWarning("WARNING: MS Project has " + std::to_string(kCustomTextFields) + " custom text fields per " +
                   (isTask_ ? "task" : "resource") + "; the custom field '" + name + "' is not exported.");
        // Remembered without a field, so that it is told once.
        registry[name] = "";
        return std::nullopt;
    }
    std::string fieldId = std::to_string(isTask_ ? kTaskTextFieldIds[n] : kResourceTextFieldIds[n]);
    registry[name] = fieldId;
    MSPENode definition = writer.add(definitions, "ExtendedAttribute");
    writer.add(definition, "FieldID", fieldId);
    writer.add(definition, "FieldName", "Text" + std::to_string(n + 1));
    writer.add(definition, "Alias", mspeLineText(name));
    writer.add(definition, "Guid", "00000000-0000-0000-0000-000000000000");
    return fieldId;
}

} // namespace zk
