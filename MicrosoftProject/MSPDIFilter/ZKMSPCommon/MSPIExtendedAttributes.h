#pragma once
// Custom-field values of MSPDI tasks and resources by field name. The
// project's "ExtendedAttributes" definitions are read once; each value is
// named by its definition's alias, or without one as an MPP file names the
// field ("TASK_TEXT1"), and numbers, durations and dates are written as the
// MPP import writes them, so both saves of one plan import alike.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPINoteMapper.h"

#include <map>
#include <string>

namespace zk {

class MSPIExtendedAttributes {
public:
    // The kinds of value whose text the two saves write differently.
    enum class Kind { Other, Number, Duration, Date };

    MSPIExtendedAttributes(HNMSPCXMLElement& mspProject, int64_t mspSaveVersion);

    // The values of the "ExtendedAttribute" children of a task or resource;
    // attributes without "FieldID" or without a known definition are left
    // out, and one without "Value" gives none. From save version 12 on, a
    // date in another field without "CFType" is written as the date's
    // description.
    MSPIUserDataDictionary newDictionaryWithMSPExtendedAttributes(HNMSPCXMLElement& owner) const;

private:
    struct Definition {
        std::string key;
        Kind kind = Kind::Other;
        bool hasCFType = false;
    };
    std::map<std::string, Definition> definitions_;
    int64_t mspSaveVersion_;
};

} // namespace zk
