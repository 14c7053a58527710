#pragma once
// Notes and custom fields of imported tasks and resources.
//
// A note's text becomes the plan's "note", its line breaks unified to LF. Custom-field values (field name to text, none for a field without a
// value) become a "user-data" element of key and string pairs; the names of
// the fields met are kept per tag ("task-user-data-keys",
// "resource-user-data-keys") for the table of contents.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

// Field name and value in the order met; a later value of a name replaces
// the earlier one in its place.
using MSPIUserDataDictionary = std::vector<std::pair<std::string, std::optional<std::string>>>;
void mspSetUserDataValue(MSPIUserDataDictionary& dictionary, const std::string& key, std::optional<std::string> value);

// Tag (empty for the project-level values) to the key-list element.
using MSPIUserDataTOCElements = std::map<std::string, Ref<HNMSPCXMLElement>>;

class MSPINoteMapper {
public:
    static Ref<HNMSPCXMLElement> newNoteFromMSPNotes(std::string_view notes);
};

class MSPIUserDataMapper {
public:
    explicit MSPIUserDataMapper(MSPIUserDataTOCElements& userDataTOCElements) : userDataTOCElements_(userDataTOCElements)
    {
    }
    // Null when no field has a value.
    Ref<HNMSPCXMLElement> newUserDataFromDictionary(const MSPIUserDataDictionary& dictionary) const;
    // Records the key list under the tag (empty: project-level values);
    // false when the dictionary has no keys.
    bool setUserDataTOCElementsForTag(const std::string& tag, const MSPIUserDataDictionary& fromDictionary);

private:
    MSPIUserDataTOCElements& userDataTOCElements_;
};

} // namespace zk
