#pragma once
// Keeps the delimiters of assignment texts out of resource names: "{" and
// "[" become "(", "}" and "]" become ")", ";" becomes ",". An assignment
// text such as "Team [50%]; Lead" could not be read back if a name held them.

#include "Platform/Foundation/Formatter.h"

#include <string>
#include <string_view>

namespace zk {

class ZKResourceNameFormatter final : public Formatter {
public:
    // The text itself; "" for a value that is not text.
    std::string stringForObjectValue(const Value& value) const override;
    // The cleaned text; always succeeds.
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override;
    // Replaces *proposedString by its cleaned form (so the field shows the
    // replacement at once); true only when nothing had to be replaced.
    bool isPartialStringValid(std::string* proposedString, std::string* errorDescription) const;

    static std::string replaceUnwantedCharacters(std::string_view text);
};

} // namespace zk
