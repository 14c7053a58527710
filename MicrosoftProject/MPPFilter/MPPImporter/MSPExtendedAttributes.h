#pragma once
// The custom-field values of a task or a resource as texts by field name.

#include "Platform/Foundation/Object.h"

#include <map>
#include <string>
#include <vector>

namespace zk {

class HNMSPISingleExtendedAttribute;

// Field name -> value text, in the order given (a later attribute of the
// same name replaces an earlier one). Dates are written as the instant's
// description ("2012-01-02 07:00:00 +0000"), other values as their
// stringValue().
std::map<std::string, std::string>
newDictionaryWithMSPExtendedAttributes(const std::vector<Ref<HNMSPISingleExtendedAttribute>>& attributes);

} // namespace zk
