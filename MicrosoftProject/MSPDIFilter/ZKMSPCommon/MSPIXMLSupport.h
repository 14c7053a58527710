#pragma once
// Small helpers of the MSPDI mappers over the XML node model: printf-style
// texts, the element of a query result, the first child element of a name,
// and the text of a child.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

template <class... Args>
std::string mspFormat(const char* pattern, Args... args)
{
    int size = std::snprintf(nullptr, 0, pattern, args...);
    if (size <= 0)
        return {};
    std::string text(size_t(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

// The element a query answered, or null.
Ref<HNMSPCXMLElement> mspElement(const Value& value);
// The elements a list query answered, in order; other nodes are left out.
std::vector<Ref<HNMSPCXMLElement>> mspElements(const ValueArray& values);
// The first child element of that name, or null.
Ref<HNMSPCXMLElement> mspChildElement(const HNMSPCXMLElement& element, std::string_view name);
// The text of the first child element of that name, or none.
std::optional<std::string> mspChildText(const HNMSPCXMLElement& element, std::string_view name);

} // namespace zk
