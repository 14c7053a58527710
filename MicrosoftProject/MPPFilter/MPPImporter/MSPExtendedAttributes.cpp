#include "MicrosoftProject/MPPFilter/MPPImporter/MSPExtendedAttributes.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "Platform/Foundation/DateFormatter.h"

namespace zk {

std::map<std::string, std::string>
newDictionaryWithMSPExtendedAttributes(const std::vector<Ref<HNMSPISingleExtendedAttribute>>& attributes)
{
    std::map<std::string, std::string> values;
    for (const Ref<HNMSPISingleExtendedAttribute>& attribute : attributes) {
        if (!attribute)
            continue;
        // A date's stringValue is UTC wall-clock text; re-reading it as local
        // time would shift it by the zone's offset, so the instant itself is
        // described.
        values[attribute->name()] = attribute->type() == HNMSPISingleExtendedAttribute::kTimestamp
                                        ? systemDateDescription(attribute->timestamp())
                                        : attribute->stringValue();
    }
    return values;
}

} // namespace zk
