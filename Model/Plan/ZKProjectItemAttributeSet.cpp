#include "Model/Plan/ZKProjectItemAttributeSet.h"

#include <algorithm>

namespace zk {

namespace {

Ref<ZKProjectItemAttribute> lookUp(const std::map<std::string, Ref<ZKProjectItemAttribute>, std::less<>>& index,
                                   std::string_view key)
{
    auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

} // namespace

void ZKProjectItemAttributeSet::addAttribute(const Ref<ZKProjectItemAttribute>& attribute)
{
    if (!attribute)
        return;
    attributesByKey_[attribute->keyPath()] = attribute;
    attributesByIdentifier_[attribute->identifier()] = attribute;
    attributeList_.push_back(attribute);
}

void ZKProjectItemAttributeSet::removeAttribute(const Ref<ZKProjectItemAttribute>& toRemove)
{
    // A copy: the argument may be one of the list's own elements.
    const Ref<ZKProjectItemAttribute> attribute = toRemove;
    if (!attribute || std::erase(attributeList_, attribute) == 0)
        return;

    // An entry that names the removed attribute goes back to the attribute
    // that an earlier add had replaced, if it is still listed: the latest
    // one with the same key path or identifier.
    auto repoint = [&](Index& index, const std::string& key, auto keyOf) {
        auto entry = index.find(key);
        if (entry == index.end() || entry->second != attribute)
            return;
        auto latest = std::find_if(attributeList_.rbegin(), attributeList_.rend(),
                                   [&](const Ref<ZKProjectItemAttribute>& a) { return keyOf(*a) == key; });
        if (latest == attributeList_.rend())
            index.erase(entry);
        else
            entry->second = *latest;
    };
    repoint(attributesByKey_, attribute->keyPath(), [](const ZKProjectItemAttribute& a) { return a.keyPath(); });
    repoint(attributesByIdentifier_, attribute->identifier(),
            [](const ZKProjectItemAttribute& a) { return a.identifier(); });
}

void ZKProjectItemAttributeSet::addAttributesForIdentifierToKeyDictionary(
    const std::vector<std::pair<std::string, std::string>>& dictionary)
{
    for (const auto& [identifier, keyPath] : dictionary)
        addAttribute(ZKProjectItemAttribute::attributeWithIdentifier(identifier, keyPath));
}

void ZKProjectItemAttributeSet::addAttributesForKeys(const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        addAttribute(ZKProjectItemAttribute::attributeWithIdentifier(key, key));
}

void ZKProjectItemAttributeSet::setFormatterForIdentifiers(const std::vector<std::string>& identifiers,
                                                           const ZKProjectItemAttribute::FormatterForScenario& handler)
{
    for (const std::string& identifier : identifiers) {
        if (Ref<ZKProjectItemAttribute> attribute = attributeWithIdentifier(identifier))
            attribute->setFormatterForScenario(handler);
    }
}

Ref<ZKProjectItemAttribute> ZKProjectItemAttributeSet::attributeWithIdentifier(std::string_view identifier) const
{
    return lookUp(attributesByIdentifier_, identifier);
}

Ref<ZKProjectItemAttribute> ZKProjectItemAttributeSet::attributeWithKeyPath(std::string_view keyPath) const
{
    return lookUp(attributesByKey_, keyPath);
}

Ref<ZKProjectItemAttribute> ZKProjectItemAttributeSet::attributeWithLocalizedLabel(std::string_view label) const
{
    for (const Ref<ZKProjectItemAttribute>& attribute : attributeList_) {
        if (attribute->localizedLabel() == label)
            return attribute;
    }
    return nullptr;
}

} // namespace zk
