#include "Model/XML/ZKObjectXML.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

const char* const ZKFreezeDriedComputeXMLFlag = "ZKFreezeDriedComputeXMLFlag";

const char* const ZKPlanDateRangeText = "the years 1000 to 3000";

namespace {

thread_local std::string currentReadingScope;

} // namespace

bool ZKIsPlanDate(const ZKDateTime& date)
{
    const int64_t year = Calendar::civilFromDays(date.dayNumber()).year;
    return year >= 1000 && year <= 3000;
}

ZKReadingScope::ZKReadingScope(std::string what)
    : previous_(std::move(currentReadingScope))
{
    currentReadingScope = std::move(what);
}

ZKReadingScope::~ZKReadingScope()
{
    currentReadingScope = std::move(previous_);
}

const std::string& ZKReadingScope::current()
{
    return currentReadingScope;
}

void warnOfReadValue(std::string_view field, int line, std::string_view message)
{
    std::string text = currentReadingScope.empty() ? std::string() : currentReadingScope + ", ";
    text += "<" + std::string(field) + ">";
    if (line > 0)
        text += " (line " + std::to_string(line) + ")";
    text += ": ";
    text += message;
    logWarning(text);
}

Ref<ZKDateTime> readDateStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                       std::string_view elementName)
{
    Ref<VFXMLElement> next = fromCursor.peekNextChildElement();
    const int line = next && next->name() == elementName ? next->line() : 0;
    std::optional<SystemDate> date = readNSDateStoringWithKey(receiver, key, fromCursor, elementName);
    if (!date)
        return nullptr;
    Ref<ZKDateTime> made = make<ZKDateTime>(*date);
    if (!ZKIsPlanDate(*made)) {
        warnOfReadValue(elementName, line,
                        "the date " + xmlString(*date) + " lies outside " + ZKPlanDateRangeText + "; it is ignored");
        if (receiver && !key.empty())
            receiver->setValue(Value(), key);
        return nullptr;
    }
    return made;
}

void writeDate(const Ref<ZKDateTime>& date, VFXMLDocument& document, std::string_view elementName)
{
    if (date)
        document.appendElementContainingDate(elementName, date->nsDate());
}

Value writeDate(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName)
{
    Value value = receiver.valueForKey(key);
    if (value.isDate())
        document.appendElementContainingDate(elementName, value.dateValue());
    return value;
}

} // namespace zk
