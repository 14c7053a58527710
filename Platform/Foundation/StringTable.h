#pragma once
// Localized texts, looked up per library table ("ZarvikModel", ...). The
// English text is the key, so a key without a translation answers itself.
// Tables are registered in code at start-up; lookups may come from any
// thread (a shared lock guards the tables).

#include <map>
#include <string>
#include <string_view>

namespace zk {

class StringTable {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    // Adds the entries to the table of that name; an entry registered later
    // replaces an earlier one with the same key.
    static void registerTable(const std::string& name, Entries entries);
    // Drops every registered table (for tests).
    static void removeAllTables();

    static std::string localizedString(std::string_view key, std::string_view table);
};

inline std::string localizedString(std::string_view key, std::string_view table)
{
    return StringTable::localizedString(key, table);
}

} // namespace zk

#define ZK_LOCALIZED(key, table) ::zk::StringTable::localizedString(key, table)
