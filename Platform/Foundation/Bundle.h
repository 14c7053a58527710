#pragma once
// Bundles: the program and each of its libraries as a named set of
// resources with an information dictionary (what an "Info.plist" holds) and
// string tables. The program registers its main bundle and libraries
// register theirs in code at start-up; resources are files of a folder.
//
// The registry is process-wide and may be used from any thread.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class Bundle : public Object {
public:
    // A bundle whose resources (when it has any) are the files of the folder.
    Bundle(std::string identifier, ValueDictionary infoDictionary, std::filesystem::path resourceDirectory = {});

    const std::string& bundleIdentifier() const { return identifier_; }
    const ValueDictionary& infoDictionary() const { return infoDictionary_; }
    // The value of a key of the information dictionary, or null.
    const Value* objectForInfoDictionaryKey(std::string_view key) const;
    const std::filesystem::path& resourceDirectory() const { return resourceDirectory_; }
    // The regular file "NAME.EXTENSION" of the resource folder; none when
    // there is no such file or the name is not a plain file name.
    std::optional<std::filesystem::path> urlForResource(std::string_view name, std::string_view extension) const;

    // The text of the key in one of the bundle's tables; the default (the
    // key itself when empty) when the table or the key is missing.
    std::string localizedString(std::string_view key, std::string_view defaultValue, std::string_view table) const;
    // Adds entries to a table of this bundle (a later entry replaces one
    // with the same key).
    void addStringTable(const std::string& table, const StringTable::Entries& entries);

    // The program's bundle: the one set last, or an empty bundle with no
    // identifier until one is set.
    static Ref<Bundle> mainBundle();
    static void setMainBundle(const Ref<Bundle>& bundle);
    // A library's bundle; a later registration with the same identifier
    // replaces the earlier one.
    static void registerFramework(const Ref<Bundle>& bundle);
    // The loaded bundles (the main bundle) and the loaded libraries, in the
    // order they were registered.
    static std::vector<Ref<Bundle>> allBundles();
    static std::vector<Ref<Bundle>> allFrameworks();
    static Ref<Bundle> bundleWithIdentifier(std::string_view identifier);

private:
    std::string identifier_;
    ValueDictionary infoDictionary_;
    std::filesystem::path resourceDirectory_;
    mutable std::mutex tablesLock_;
    std::map<std::string, StringTable::Entries, std::less<>> tables_;
};

} // namespace zk
