#pragma once
// Per-user defaults: values the user (or the application for the user) has
// set, over registered defaults that answer for keys the user never set.
//
// The user's values live in an XML property list, by default
// $XDG_CONFIG_HOME/zarvik/defaults.plist (~/.config/zarvik/ when the variable
// is unset or not absolute). The file is read on construction and rewritten
// atomically (temporary file, then rename) after every change. A file that
// cannot be read as a dictionary is reported once, renamed aside
// ("defaults.plist.broken", or ".broken-2" ... when that exists) and the
// defaults start empty; it is never overwritten.
//
// Thread-safe: one lock guards the values.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace zk {

// Posted on the default notification centre, with no object, after any
// value changed: set, removed or newly registered.
extern const char* const UserDefaultsDidChangeNotification;

class UserDefaults {
public:
    // Keeps the values in `file`; an empty path keeps them in memory only.
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    static UserDefaults& standardUserDefaults();
    // The default file: $XDG_CONFIG_HOME/zarvik/defaults.plist or
    // ~/.config/zarvik/defaults.plist; empty when neither is known.
    static std::filesystem::path defaultFilePath();

    void registerDefaults(const ValueDictionary& defaults);

    // The user's value, else the registered one, else null.
    Value objectForKey(std::string_view key) const;
    // Numbers convert; texts "YES"/"true"/"1" (and numeric texts) read as
    // expected; anything else reads false / 0.
    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // Texts as they are, numbers as their decimal text, else "".
    std::string stringForKey(std::string_view key) const;

    // A null value removes the key.
    void setObject(const Value& value, std::string_view forKey);
    void removeObjectForKey(std::string_view key);

    // Writes the user's values now. False (with the reason) when the file
    // cannot be written.
    bool synchronize(Error* error = nullptr);

    const std::filesystem::path& filePath() const { return file_; }

private:
    void load();
    bool writeLocked(Error* error);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    ValueDictionary values_;
    ValueDictionary registered_;
};

} // namespace zk
