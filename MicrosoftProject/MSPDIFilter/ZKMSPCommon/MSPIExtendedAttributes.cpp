#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIExtendedAttributes.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"

namespace zk {

MSPIExtendedAttributes::MSPIExtendedAttributes(HNMSPCXMLElement& mspProject, int64_t mspSaveVersion)
    : mspSaveVersion_(mspSaveVersion)
{
    for (const Ref<HNMSPCXMLElement>& definition :
         mspElements(mspProject.objectsForXQuery("ExtendedAttributes/ExtendedAttribute", nullptr))) {
        std::optional<std::string> fieldID = mspChildText(*definition, "FieldID");
        if (!fieldID)
            continue;
        std::optional<std::string> key = mspChildText(*definition, "Alias");
        if (!key)
            key = mspChildText(*definition, "FieldName");
        if (!key)
            continue;
        // A later definition of the same field is the one a query would find.
        definitions_[*fieldID] = {*key, mspQueryInt(*definition, "CFType").has_value()};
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
        if (value && mspSaveVersion_ >= 12 && !definition->second.hasCFType &&
            HNMSPIDateTimeUtilities::isMspdiDateTime(*value))
            if (std::optional<std::string> text = HNMSPIDateTimeUtilities::mspdiDateTimeToString(*value))
                value = text;
        mspSetUserDataValue(dictionary, definition->second.key, std::move(value));
    }
    return dictionary;
}

} // namespace zk
