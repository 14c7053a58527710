#include "Platform/Foundation/StringTable.h"

#include <mutex>
#include <shared_mutex>

namespace zk {

namespace {

struct Tables {
    std::shared_mutex mutex;
    std::map<std::string, StringTable::Entries, std::less<>> byName;
};

Tables& tables()
{
    static Tables t;
    return t;
}

} // namespace

void StringTable::registerTable(const std::string& name, Entries entries)
{
    Tables& t = tables();
    std::unique_lock lock(t.mutex);
    Entries& table = t.byName[name];
    for (auto& [key, text] : entries)
        table.insert_or_assign(key, std::move(text));
}

void StringTable::removeAllTables()
{
    Tables& t = tables();
    std::unique_lock lock(t.mutex);
    t.byName.clear();
}

std::string StringTable::localizedString(std::string_view key, std::string_view table)
{
    Tables& t = tables();
    std::shared_lock lock(t.mutex);
    auto tableIt = t.byName.find(table);
    if (tableIt == t.byName.end())
        return std::string(key);
    auto it = tableIt->second.find(key);
    if (it == tableIt->second.end())
        return std::string(key);
    return it->second;
}

} // namespace zk
