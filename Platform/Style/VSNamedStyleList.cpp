#include "Platform/Style/VSNamedStyleList.h"

#include <algorithm>
#include <random>

namespace zk {

Ref<VSNamedStyle> VSNamedStyleList::addNamedStyle(std::string name, std::string identifier, size_t atIndex)
{
    if (identifier.empty())
        identifier = newIdentifier();
    else if (namedStyleWithIdentifier(identifier))
        return nullptr;
    auto style = make<VSNamedStyle>(context_, std::move(name), std::move(identifier));
    namedStyles_.insert(namedStyles_.begin() + long(std::min(atIndex, namedStyles_.size())), style);
    return style;
}

void VSNamedStyleList::moveNamedStyles(const std::vector<Ref<VSNamedStyle>>& styles, size_t toIndex)
{
    std::vector<Ref<VSNamedStyle>> moving;
    for (const auto& s : styles)
        if (indexOfNamedStyle(s.get()) >= 0 && std::find(moving.begin(), moving.end(), s) == moving.end())
            moving.push_back(s);
    std::erase_if(namedStyles_, [&](const auto& s) { return std::find(moving.begin(), moving.end(), s) != moving.end(); });
    size_t at = std::min(toIndex, namedStyles_.size());
    namedStyles_.insert(namedStyles_.begin() + long(at), moving.begin(), moving.end());
}

void VSNamedStyleList::removeFromNamedStylesAtIndex(size_t index)
{
    if (index < namedStyles_.size())
        namedStyles_.erase(namedStyles_.begin() + long(index));
}

Ref<VSNamedStyle> VSNamedStyleList::namedStyleWithIdentifier(std::string_view identifier) const
{
    for (const auto& s : namedStyles_)
        if (s->identifier() == identifier)
            return s;
    return nullptr;
}

Ref<VSNamedStyle> VSNamedStyleList::namedStyleWithName(std::string_view name) const
{
    for (const auto& s : namedStyles_)
        if (s->name() == name)
            return s;
    return nullptr;
}

long VSNamedStyleList::indexOfNamedStyle(const VSStyle* style) const
{
    for (size_t i = 0; i < namedStyles_.size(); ++i)
        if (namedStyles_[i].get() == style)
            return long(i);
    return -1;
}

std::string VSNamedStyleList::newIdentifier() const
{
    // Random, so that identifiers made in two copies of a document (which
    // are merged by change tracking) do not meet.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    for (;;) {
        char text[17];
        static const char digits[] = "0123456789ABCDEF";
        uint64_t bits = generator();
        for (int i = 0; i < 16; ++i)
            text[i] = digits[(bits >> (4 * i)) & 0xF];
        text[16] = 0;
        std::string identifier = std::string("NS") + text;
        if (!namedStyleWithIdentifier(identifier))
            return identifier;
    }
}

} // namespace zk
