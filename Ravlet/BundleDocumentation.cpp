#include "Ravlet/BundleDocumentation.h"

#include <algorithm>

namespace zk::Ravlet {

Ref<BundleDocumentation> BundleDocumentation::read(const zk::Value& value, const Bundle& bundle)
{
    if (!value.isDictionary())
        return nullptr;
    const ValueDictionary& entry = value.dictionaryValue();
    auto field = [&](std::string_view key) -> const zk::Value* {
        auto found = entry.find(key);
        return found == entry.end() ? nullptr : &found->second;
    };
    const zk::Value* name = field("name");
    if (!name || !name->isString())
        return nullptr;
    std::string title = bundle.localizedString(name->stringValue(), name->stringValue(), "InfoPlist");

    // The first content key present decides; a bad one drops the entry.
    if (const zk::Value* resource = field("resource")) {
        if (!resource->isString())
            return nullptr;
        std::optional<std::filesystem::path> url = bundle.urlForResource(resource->stringValue(), "md");
        return url ? make<BundleDocumentation>(title, Content(*url)) : nullptr;
    }
    if (const zk::Value* other = field("bundle")) {
        Ref<Bundle> referenced = other->isString() ? Bundle::bundleWithIdentifier(other->stringValue()) : nullptr;
        return referenced ? make<BundleDocumentation>(title, Content(referenced)) : nullptr;
    }
    if (const zk::Value* children = field("children")) {
        if (!children->isArray())
            return nullptr;
        std::optional<std::vector<Ref<BundleDocumentation>>> list = readList(children->arrayValue(), bundle);
        return list ? make<BundleDocumentation>(title, Content(std::move(*list))) : nullptr;
    }
    return nullptr;
}

std::optional<std::vector<Ref<BundleDocumentation>>> BundleDocumentation::readList(const ValueArray& values,
                                                                                    const Bundle& bundle)
{
    std::vector<Ref<BundleDocumentation>> out;
    for (const zk::Value& value : values)
        if (Ref<BundleDocumentation> entry = read(value, bundle))
            out.push_back(entry);
    if (out.empty())
        return std::nullopt;
    return out;
}

std::optional<std::vector<Ref<BundleDocumentation>>> BundleDocumentation::readDeclaration(const zk::Value& value,
                                                                                           const Bundle& bundle)
{
    if (value.isArray())
        return readList(value.arrayValue(), bundle);
    if (Ref<BundleDocumentation> entry = read(value, bundle))
        return std::vector<Ref<BundleDocumentation>>{entry};
    return std::nullopt;
}

BundleDocumentation::Index BundleDocumentation::makeIndex(const std::vector<Ref<Bundle>>& bundles)
{
    Index index;
    for (const Ref<Bundle>& bundle : bundles)
        if (const zk::Value* declaration = bundle->objectForInfoDictionaryKey("RVLDocumentation"))
            if (auto list = readDeclaration(*declaration, *bundle))
                index.emplace_back(bundle, std::move(*list));

    auto listOf = [&](const Bundle* bundle) -> const std::vector<Ref<BundleDocumentation>>* {
        auto found = std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first.get() == bundle; });
        return found == index.end() ? nullptr : &found->second;
    };
    // In order, so that a later bundle sees the rewrites of earlier ones.
    for (auto& [bundle, list] : index) {
        std::vector<Ref<BundleDocumentation>> rewritten;
        for (const Ref<BundleDocumentation>& entry : list) {
            const Ref<Bundle>* referenced = std::get_if<Ref<Bundle>>(&entry->content());
            const std::vector<Ref<BundleDocumentation>>* single = referenced ? listOf(referenced->get()) : nullptr;
            if (single && single->size() == 1)
                rewritten.push_back(make<BundleDocumentation>(entry->name() + ": " + single->front()->name(),
                                                              single->front()->content()));
            else
                rewritten.push_back(entry);
        }
        list = std::move(rewritten);
    }
    return index;
}

std::vector<Ref<BundleDocumentation>> BundleDocumentation::entries(const Ref<Bundle>& bundle)
{
    // Bundles registered after the first request are not in it.
    static const Index index = [] {
        std::vector<Ref<Bundle>> bundles = Bundle::allBundles();
        for (const Ref<Bundle>& framework : Bundle::allFrameworks())
            bundles.push_back(framework);
        return makeIndex(bundles);
    }();
    for (const auto& [held, list] : index)
        if (held == bundle)
            return list;
    return {};
}

} // namespace zk::Ravlet
