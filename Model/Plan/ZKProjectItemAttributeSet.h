#pragma once
// The attributes of one class of items (tasks, resources), found by
// identifier, by key path or by localized label, and listed in the order in
// which they were added.
//
// Adding an attribute whose identifier or key path is already taken keeps
// both in the list; the lookups find the one added last. Removing an
// attribute hands its lookups back to the latest remaining attribute with
// the same identifier or key path, so every lookup answers an attribute
// that is in the list.
//
// A set is built once and then read; it is not locked.

#include "Model/Plan/ZKProjectItemAttribute.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

class ZKProjectItemAttributeSet : public Object {
public:
    using Attributes = std::vector<Ref<ZKProjectItemAttribute>>;

    ZKProjectItemAttributeSet() = default;

    void addAttribute(const Ref<ZKProjectItemAttribute>& attribute);
    // Takes that very attribute (every time it was added) out of the list
    // and the lookups; nothing happens for an attribute not in the set.
    void removeAttribute(const Ref<ZKProjectItemAttribute>& attribute);

    // One plain attribute per (identifier, key path) entry, in the given
    // order.
    void addAttributesForIdentifierToKeyDictionary(const std::vector<std::pair<std::string, std::string>>& dictionary);
    // One plain attribute per key, with the key as identifier and key path.
    void addAttributesForKeys(const std::vector<std::string>& keys);
    // Gives the maker to the attribute each identifier finds now; unknown
    // identifiers are skipped.
    void setFormatterForIdentifiers(const std::vector<std::string>& identifiers,
                                    const ZKProjectItemAttribute::FormatterForScenario& handler);

    // Null when absent.
    Ref<ZKProjectItemAttribute> attributeWithIdentifier(std::string_view identifier) const;
    Ref<ZKProjectItemAttribute> attributeWithKeyPath(std::string_view keyPath) const;
    // The first attribute in list order whose localizedLabel is the label.
    Ref<ZKProjectItemAttribute> attributeWithLocalizedLabel(std::string_view label) const;

    const Attributes& allAttributes() const { return attributeList_; }
    const Attributes& attributeList() const { return attributeList_; }
    // The lookups: identifier or key path to the attribute added last.
    const std::map<std::string, Ref<ZKProjectItemAttribute>, std::less<>>& attributesByIdentifier() const
    {
        return attributesByIdentifier_;
    }
    const std::map<std::string, Ref<ZKProjectItemAttribute>, std::less<>>& attributesByKey() const
    {
        return attributesByKey_;
    }

protected:
    ~ZKProjectItemAttributeSet() override = default;

private:
    using Index = std::map<std::string, Ref<ZKProjectItemAttribute>, std::less<>>;

    Index attributesByKey_;
    Index attributesByIdentifier_;
    Attributes attributeList_;
};

} // namespace zk
