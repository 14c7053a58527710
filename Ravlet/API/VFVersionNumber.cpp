#include "Ravlet/API/VFVersionNumber.h"

#include <charconv>

namespace zk::Ravlet {

std::optional<std::vector<uint64_t>> VFVersionNumber::parse(const std::string& text)
{
    std::vector<uint64_t> components;
    size_t i = 0;
    while (true) {
        size_t end = text.find('.', i);
        if (end == std::string::npos)
            end = text.size();
        if (end == i)
            return std::nullopt;
        uint64_t value = 0;
        auto [p, ec] = std::from_chars(text.data() + i, text.data() + end, value);
        // Signs, spaces and overflowing components are refused, not wrapped.
        if (ec != std::errc() || p != text.data() + end || text[i] == '+' || text[i] == '-')
            return std::nullopt;
        components.push_back(value);
        if (end == text.size())
            break;
        i = end + 1;
    }
    while (components.size() > 1 && components.back() == 0)
        components.pop_back();
    return components;
}

Ref<VFVersionNumber> VFVersionNumber::withVersionString(const std::string& text)
{
    std::optional<std::vector<uint64_t>> components = parse(text);
    if (!components)
        return nullptr;
    return make<VFVersionNumber>(text, std::move(*components));
}

std::string VFVersionNumber::cleanVersionString() const
{
    std::string text;
    for (size_t i = 0; i < components_.size(); ++i) {
        if (i)
            text += '.';
        text += std::to_string(components_[i]);
    }
    return text;
}

int VFVersionNumber::compare(const VFVersionNumber& other) const
{
    size_t n = std::max(components_.size(), other.components_.size());
    for (size_t i = 0; i < n; ++i) {
        uint64_t a = i < components_.size() ? components_[i] : 0;
        uint64_t b = i < other.components_.size() ? other.components_[i] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

Ref<VersionNumber> VersionNumber::withVersionString(const std::string& text)
{
    std::optional<std::vector<uint64_t>> components = parse(text);
    if (!components)
        return nullptr;
    return make<VersionNumber>(text, std::move(*components));
}

Ref<VersionNumber> VersionNumber::withVersionNumber(const VFVersionNumber* source)
{
    return source ? withVersionString(source->originalVersionString()) : nullptr;
}

} // namespace zk::Ravlet
