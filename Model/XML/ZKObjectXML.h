#pragma once
// The model's side of the typed XML helpers (Platform/Foundation/
// VFObjectXML.h): model dates are read and written through their instants.

#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>

namespace zk {

class VFObject;
class VFXMLCursor;
class VFXMLDocument;

// The document user object that a background (freeze-dried) copy of a
// scenario writes with, so that writers can tell such a copy apart.
extern const char* const ZKFreezeDriedComputeXMLFlag;

// Plans hold dates from the year 1000 through the year 3000: the scheduler
// cannot place work around dates far outside them (tasks would end before
// they start). A date read from a file outside that range is refused with a
// warning, in every form of plan file.
bool ZKIsPlanDate(const ZKDateTime& date);
extern const char* const ZKPlanDateRangeText; // "the years 1000 to 3000"

// Names the object being read ("task 12") for the warnings that the readers
// below it log about values they refuse or clamp; nested scopes name the
// innermost. Kept per thread.
class ZKReadingScope {
public:
    explicit ZKReadingScope(std::string what);
    ~ZKReadingScope();
    ZKReadingScope(const ZKReadingScope&) = delete;
    ZKReadingScope& operator=(const ZKReadingScope&) = delete;
    // The innermost scope's name; empty outside any.
    static const std::string& current();

private:
    std::string previous_;
};

// Logs a warning about a value read from a file, naming the object being
// read, the field (an element name) and the line: "task 12, <effort> (line
// 40): ...".
void warnOfReadValue(std::string_view field, int line, std::string_view message);

// Reads the next child element when it has that name: a model date for its
// XML date-time text; empty or unreadable text gives null (unreadable text
// is logged), as does a date outside the plan range (warned of). With a key
// the instant (or null, clearing the key) is stored on the receiver.
Ref<ZKDateTime> readDateStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                       std::string_view elementName);
// Appends the date's instant as the element, only when there is a date.
void writeDate(const Ref<ZKDateTime>& date, VFXMLDocument& document, std::string_view elementName);
// The same for the value under the key (a date value); answers it.
Value writeDate(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName);

} // namespace zk
