#include "Platform/Foundation/Bundle.h"

#include <mutex>

namespace zk {

namespace {

struct BundleRegistry {
    std::mutex lock;
    Ref<Bundle> main;
    std::vector<Ref<Bundle>> frameworks;
};

BundleRegistry& bundleRegistry()
{
    static BundleRegistry* r = new BundleRegistry; // used until the process ends
    return *r;
}

} // namespace

Bundle::Bundle(std::string identifier, ValueDictionary infoDictionary, std::filesystem::path resourceDirectory)
    : identifier_(std::move(identifier)), infoDictionary_(std::move(infoDictionary)),
      resourceDirectory_(std::move(resourceDirectory))
{
}

const Value* Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    auto found = infoDictionary_.find(key);
    return found == infoDictionary_.end() ? nullptr : &found->second;
}

std::optional<std::filesystem::path> Bundle::urlForResource(std::string_view name, std::string_view extension) const
{
    // A resource is one file of the folder: no separators, no "." or "..".
    if (resourceDirectory_.empty() || name.empty() || name.find('/') != std::string_view::npos ||
        extension.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    std::string fileName(name);
    if (!extension.empty())
        fileName += "." + std::string(extension);
    std::filesystem::path path = resourceDirectory_ / fileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

std::string Bundle::localizedString(std::string_view key, std::string_view defaultValue, std::string_view table) const
{
    std::lock_guard guard(tablesLock_);
    if (auto t = tables_.find(table); t != tables_.end())
        if (auto entry = t->second.find(key); entry != t->second.end())
            return entry->second;
    return std::string(defaultValue.empty() ? key : defaultValue);
}

void Bundle::addStringTable(const std::string& table, const StringTable::Entries& entries)
{
    std::lock_guard guard(tablesLock_);
    for (const auto& [key, text] : entries)
        tables_[table][key] = text;
}

Ref<Bundle> Bundle::mainBundle()
{
    BundleRegistry& r = bundleRegistry();
    std::lock_guard guard(r.lock);
    if (!r.main)
        r.main = make<Bundle>("", ValueDictionary{});
    return r.main;
}

void Bundle::setMainBundle(const Ref<Bundle>& bundle)
{
    BundleRegistry& r = bundleRegistry();
    std::lock_guard guard(r.lock);
    r.main = bundle;
}

void Bundle::registerFramework(const Ref<Bundle>& bundle)
{
    BundleRegistry& r = bundleRegistry();
    std::lock_guard guard(r.lock);
    std::erase_if(r.frameworks, [&](const Ref<Bundle>& held) { return held->bundleIdentifier() == bundle->bundleIdentifier(); });
    r.frameworks.push_back(bundle);
}

std::vector<Ref<Bundle>> Bundle::allBundles() { return {mainBundle()}; }

std::vector<Ref<Bundle>> Bundle::allFrameworks()
{
    BundleRegistry& r = bundleRegistry();
    std::lock_guard guard(r.lock);
    return r.frameworks;
}

Ref<Bundle> Bundle::bundleWithIdentifier(std::string_view identifier)
{
    for (const Ref<Bundle>& bundle : allBundles())
        if (bundle->bundleIdentifier() == identifier)
            return bundle;
    for (const Ref<Bundle>& bundle : allFrameworks())
        if (bundle->bundleIdentifier() == identifier)
            return bundle;
    return nullptr;
}

} // namespace zk
