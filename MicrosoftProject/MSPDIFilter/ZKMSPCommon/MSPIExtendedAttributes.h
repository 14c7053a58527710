#pragma once
// Custom-field values of MSPDI tasks and resources by field name. The
// project's "ExtendedAttributes" definitions are read once; each value is
// named by its definition's alias, or its field name without one.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPINoteMapper.h"

#include <map>
#include <string>

namespace zk {

class MSPIExtendedAttributes {
public:
    MSPIExtendedAttributes(HNMSPCXMLElement& mspProject, int64_t mspSaveVersion);

    // The values of the "ExtendedAttribute" children of a task or resource;
    // attributes without "FieldID" or without a known definition are left
    // out, and one without "Value" gives none. From save version 12 on, a
    // date of a field without "CFType" is written as the date's description.
    MSPIUserDataDictionary newDictionaryWithMSPExtendedAttributes(HNMSPCXMLElement& owner) const;

private:
    struct Definition {
        std::string key;
        bool hasCFType = false;
    };
    std::map<std::string, Definition> definitions_;
    int64_t mspSaveVersion_;
};

} // namespace zk
