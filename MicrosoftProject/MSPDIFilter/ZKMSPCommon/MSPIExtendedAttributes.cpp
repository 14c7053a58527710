#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIExtendedAttributes.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zk {

namespace {

// MS Project numbers task fields from 0x0B400000 and resource fields from
// 0x0C400000.
constexpr int64_t kTaskFieldBase = 0x0B400000;
constexpr int64_t kResourceFieldBase = 0x0C400000;
constexpr int64_t kFieldsPerOwner = 0x10000;

// The name an MPP file gives a field ("TASK_TEXT1", "RESOURCE_NUMBER2"):
// its owner and its MSPDI field name ("Text1", "Number2") in capitals. None
// for a field of another owner or a name of other characters.
std::optional<std::string> mppFieldName(const std::string& fieldID, const std::string& fieldName)
{
    const int64_t id = std::strtoll(fieldID.c_str(), nullptr, 10);
    std::string name;
    if (id >= kTaskFieldBase && id < kTaskFieldBase + kFieldsPerOwner)
        name = "TASK_";
    else if (id >= kResourceFieldBase && id < kResourceFieldBase + kFieldsPerOwner)
        name = "RESOURCE_";
    else
        return std::nullopt;
    if (fieldName.empty())
        return std::nullopt;
    for (char c : fieldName) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::nullopt;
        name += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// The kind of value a field holds, by its field name without its number.
MSPIExtendedAttributes::Kind kindOfField(const std::string& fieldName)
{
    std::string stem = fieldName;
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())))
        stem.pop_back();
    if (stem == "Number")
        return MSPIExtendedAttributes::Kind::Number;
    if (stem == "Duration")
        return MSPIExtendedAttributes::Kind::Duration;
    if (stem == "Date" || stem == "Start" || stem == "Finish")
        return MSPIExtendedAttributes::Kind::Date;
    return MSPIExtendedAttributes::Kind::Other;
}

// A value written as the MPP import writes the same field's value: numbers
// with six decimals, durations as hours:minutes:seconds, dates as their
// wall-clock time labelled "+0000" (MPP dates hold wall-clock time as UTC).
// A value that does not read as its kind stays as it is.
std::string mppFormValue(MSPIExtendedAttributes::Kind kind, const std::string& value)
{
    switch (kind) {
    case MSPIExtendedAttributes::Kind::Number: {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0')
            return value;
        char text[64];
        std::snprintf(text, sizeof text, "%f", number);
        return text;
    }
    case MSPIExtendedAttributes::Kind::Duration:
        if (!HNMSPIDateTimeUtilities::isMspdiDuration(value))
            return value;
        return stringWithTimeSpan(HNMSPIDateTimeUtilities::mspdiDurationInSecs(value) * 1000000);
    case MSPIExtendedAttributes::Kind::Date:
        if (value.size() != 19 || value[10] != 'T' || !HNMSPIDateTimeUtilities::isMspdiDateTime(value))
            return value;
        return value.substr(0, 10) + " " + value.substr(11) + " +0000";
    case MSPIExtendedAttributes::Kind::Other:
        break;
    }
    return value;
}

} // namespace

MSPIExtendedAttributes::MSPIExtendedAttributes(HNMSPCXMLElement& mspProject, int64_t mspSaveVersion)
    : mspSaveVersion_(mspSaveVersion)
{
    for (const Ref<HNMSPCXMLElement>& definition :
         mspElements(mspProject.objectsForXQuery("ExtendedAttributes/ExtendedAttribute", nullptr))) {
        std::optional<std::string> fieldID = mspChildText(*definition, "FieldID");
        if (!fieldID)
            continue;
        // A field is named by its alias, else as an MPP file names it, so
        // that the XML and the MPP save of one plan give the same names.
        const std::string fieldName = mspChildText(*definition, "FieldName").value_or("");
        std::optional<std::string> key = mspChildText(*definition, "Alias");
        if (!key)
            key = mppFieldName(*fieldID, fieldName);
        if (!key && !fieldName.empty())
            key = fieldName;
        if (!key)
            continue;
        // A later definition of the same field is the one a query would find.
        definitions_[*fieldID] = {*key, kindOfField(fieldName), mspQueryInt(*definition, "CFType").has_value()};
    }
}

MSPIUserDataDictionary MSPIExtendedAttributes::newDictionaryWithMSPExtendedAttributes(HNMSPCXMLElement& owner) const
{
    MSPIUserDataDictionary dictionary;
    for (const Ref<HNMSPCXMLElement>& attribute : owner.elementsForName("ExtendedAttribute")) {
        std::optional<std::string> fieldID = mspChildText(*attribute, "FieldID");
        if (!fieldID)
            continue;
        auto definition = definitions_.find(*fieldID);
        if (definition == definitions_.end())
            continue;
        std::optional<std::string> value = mspChildText(*attribute, "Value");
        if (value && definition->second.kind != Kind::Other)
            value = mppFormValue(definition->second.kind, *value);
        else if (value && mspSaveVersion_ >= 12 && !definition->second.hasCFType &&
            HNMSPIDateTimeUtilities::isMspdiDateTime(*value))
            if (std::optional<std::string> text = HNMSPIDateTimeUtilities::mspdiDateTimeToString(*value))
                value = text;
        mspSetUserDataValue(dictionary, definition->second.key, std::move(value));
    }
    return dictionary;
}

} // namespace zk
