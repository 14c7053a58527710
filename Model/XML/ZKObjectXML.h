#pragma once
// The model's side of the typed XML helpers (Platform/Foundation/
// VFObjectXML.h): model dates are read and written through their instants.

#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string_view>

namespace zk {

class VFObject;
class VFXMLCursor;
class VFXMLDocument;

// The document user object that a background (freeze-dried) copy of a
// scenario writes with, so that writers can tell such a copy apart.
extern const char* const ZKFreezeDriedComputeXMLFlag;

// Reads the next child element when it has that name: a model date for its
// XML date-time text; empty or unreadable text gives null (unreadable text
// is logged). With a key the instant (or null, clearing the key) is stored
// on the receiver.
Ref<ZKDateTime> readDateStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                       std::string_view elementName);
// Appends the date's instant as the element, only when there is a date.
void writeDate(const Ref<ZKDateTime>& date, VFXMLDocument& document, std::string_view elementName);
// The same for the value under the key (a date value); answers it.
Value writeDate(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName);

} // namespace zk
