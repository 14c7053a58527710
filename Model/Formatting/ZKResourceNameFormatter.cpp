#include "Model/Formatting/ZKResourceNameFormatter.h"

namespace zk {

std::string ZKResourceNameFormatter::replaceUnwantedCharacters(std::string_view text)
{
    std::string cleaned(text);
    for (char& c : cleaned) {
        if (c == '{' || c == '[')
            c = '(';
        else if (c == '}' || c == ']')
            c = ')';
        else if (c == ';')
            c = ',';
    }
    return cleaned;
}

std::string ZKResourceNameFormatter::stringForObjectValue(const Value& value) const
{
    return value.isString() ? value.stringValue() : std::string();
}

bool ZKResourceNameFormatter::getObjectValue(Value* obj, std::string_view forString, std::string*) const
{
    if (obj)
        *obj = Value(replaceUnwantedCharacters(forString));
    return true;
}

bool ZKResourceNameFormatter::isPartialStringValid(std::string* proposedString, std::string*) const
{
    if (!proposedString)
        return true;
    std::string cleaned = replaceUnwantedCharacters(*proposedString);
    const bool unchanged = cleaned == *proposedString;
    *proposedString = std::move(cleaned);
    return unchanged;
}

} // namespace zk
