#pragma once
// The operation of a custom-field reader of one object (a task or a
// resource): the values of every custom field the object holds. Implemented
// by HNMSPICustomFieldsReader and its task and resource kinds.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <vector>

namespace zk {

class HNMSPIMPPAbsCustomFieldReader {
public:
    virtual ~HNMSPIMPPAbsCustomFieldReader() = default;

    // The object whose fields are read.
    virtual int32_t uid() const = 0;
    // Appends one value per custom field that the object holds.
    virtual bool customFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* fields, Error* error) const = 0;
};

} // namespace zk
