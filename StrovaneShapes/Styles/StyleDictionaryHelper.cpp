#include "StrovaneShapes/Styles/StyleDictionaryHelper.h"

namespace zk {

std::string StyleDictionaryHelper::identifierForLineEnd(const LineEnd* lineEnd) const
{
    if (!lineEnd)
        return "0";
    const std::string& name = lineEnd->lineEndName();
    auto exported = styleDictionary_.find(ExportLineEndsKey);
    if (lineEnd->shouldExport() && exported != styleDictionary_.end() && exported->second.isDictionary() &&
        !exported->second.contains(name)) {
        ValueDictionary definitions = exported->second.dictionaryValue();
        definitions[name] = lineEnd->propertyListRepresentation();
        exported->second = Value(std::move(definitions));
    }
    return name;
}

Ref<LineEnd> StyleDictionaryHelper::lineEndFromIdentifier(const std::string& identifier) const
{
    if (identifier.empty() || identifier == "0")
        return nullptr;
    auto exported = styleDictionary_.find(ExportLineEndsKey);
    if (exported != styleDictionary_.end() && exported->second.contains(identifier)) {
        // The lines library loads full definitions; here the line end is
        // known by its name.
        LineEnd::registerLineEnd(make<LineEnd>(identifier));
    }
    return LineEnd::lineEndWithName(identifier);
}

} // namespace zk
