#pragma once
// Notes and custom fields of imported tasks and resources.
//
// A note's plain text becomes a "note" element with one paragraph per line.
// Custom-field values (field name -> text) become a "user-data" element of
// alternating "key" and "string" children; the field names are also kept
// per tag ("task-user-data-keys", "resource-user-data-keys", or no tag for
// project values) in the table the frame writes into the table of contents.
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQuery.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class HNMSPINoteMapper {
public:
    Ref<HNMSPCXMLElement> newNoteFromMSPNotes(std::string_view notes) const;
};

// Tag (none for project values) -> the "user-data" element listing names.
using MSPIUserDataTOCElements = std::map<std::optional<std::string>, Ref<HNMSPCXMLElement>>;
// Field name -> value; a value of none is a field without value.
using MSPICustomFieldValues = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The custom-field values of a task or resource ("ExtendedAttribute"
// objects) by field name; dates as their description text.
MSPICustomFieldValues mspiCustomFieldValues(HNMSPIXQuery& object);

class HNMSPIUserDataMapper {
public:
    explicit HNMSPIUserDataMapper(MSPIUserDataTOCElements& userDataTOCElements)
        : userDataTOCElements_(userDataTOCElements)
    {
    }
    // Null when no field has a value.
    Ref<HNMSPCXMLElement> newUserDataFromDictionary(const MSPICustomFieldValues& values) const;
    // False, changing nothing, when there are no fields.
    bool setUserDataTOCElementsForTag(const std::optional<std::string>& tag, const MSPICustomFieldValues& values);

private:
    MSPIUserDataTOCElements& userDataTOCElements_;
};

} // namespace zk
