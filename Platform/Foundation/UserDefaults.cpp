#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace zk {

namespace fs = std::filesystem;

namespace {

// A defaults file is a few kilobytes; anything near this size is not one,
// and is not read into memory.
constexpr std::uintmax_t maximumFileSize = 16 * 1024 * 1024;

const char* const errorDomain = "UserDefaultsErrorDomain";

std::string trimmed(const std::string& s)
{
    size_t begin = s.find_first_not_of(" \t\n\r");
    if (begin == std::string::npos)
        return {};
    size_t end = s.find_last_not_of(" \t\n\r");
    return s.substr(begin, end - begin + 1);
}

bool parseInteger(const std::string& text, int64_t& out)
{
    std::string t = trimmed(text);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && ptr == t.data() + t.size() && !t.empty();
}

bool parseDouble(const std::string& text, double& out)
{
    std::string t = trimmed(text);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && ptr == t.data() + t.size() && !t.empty();
}

// The first of "<file>.broken", "<file>.broken-2", ... that does not exist.
fs::path asideName(const fs::path& file)
{
    fs::path candidate = file;
    candidate += ".broken";
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec) && n < 1000; ++n) {
        candidate = file;
        candidate += ".broken-" + std::to_string(n);
    }
    return candidate;
}

} // namespace

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) { load(); }

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults(defaultFilePath());
    return defaults;
}

fs::path UserDefaults::defaultFilePath()
{
    fs::path base;
    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && fs::path(config).is_absolute())
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        return {};
    return base / "zarvik" / "defaults.plist";
}

void UserDefaults::load()
{
    if (file_.empty())
        return;
    std::error_code ec;
    if (!fs::exists(file_, ec))
        return;

    std::string reason;
    std::uintmax_t size = fs::file_size(file_, ec);
    if (ec) {
        reason = ec.message();
    } else if (size > maximumFileSize) {
        reason = "the file is " + std::to_string(size) + " bytes long";
    } else {
        std::ifstream in(file_, std::ios::binary);
        Data data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            reason = "it cannot be read";
        } else {
            Error error;
            std::optional<Value> plist = propertyListFromData(data, &error);
            if (!plist)
                reason = error.localizedDescription.empty() ? error.description() : error.localizedDescription;
            else if (!plist->isDictionary())
                reason = "it does not hold a dictionary";
            else
                values_ = plist->dictionaryValue();
        }
    }
    if (reason.empty())
        return;

    fs::path aside = asideName(file_);
    fs::rename(file_, aside, ec);
    if (ec) {
        logError("The defaults file " + file_.string() + " is broken (" + reason + ") and could not be moved aside (" +
                 ec.message() + "); defaults start empty and will not be saved");
        file_.clear();
        return;
    }
    logError("The defaults file " + file_.string() + " is broken (" + reason + "); it was moved to " +
             aside.string() + " and defaults start empty");
}

const char* const UserDefaultsDidChangeNotification = "UserDefaultsDidChangeNotification";

namespace {
void postDidChange() { NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification); }
} // namespace

void UserDefaults::registerDefaults(const ValueDictionary& defaults)
{
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : defaults)
            registered_.insert_or_assign(key, value);
    }
    postDidChange();
}

Value UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end())
        return it->second;
    if (auto it = registered_.find(key); it != registered_.end())
        return it->second;
    return Value();
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    if (!v.isString())
        return v.boolValue();
    std::string t = trimmed(v.stringValue());
    if (t == "YES" || t == "yes" || t == "true" || t == "TRUE" || t == "True")
        return true;
    int64_t n = 0;
    return parseInteger(t, n) && n != 0;
}

int64_t UserDefaults::integerForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    if (!v.isString())
        return v.integerValue();
    int64_t n = 0;
    if (parseInteger(v.stringValue(), n))
        return n;
    double d = 0;
    return parseDouble(v.stringValue(), d) ? Value(d).integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    if (!v.isString())
        return v.doubleValue();
    double d = 0;
    return parseDouble(v.stringValue(), d) ? d : 0;
}

std::string UserDefaults::stringForKey(std::string_view key) const
{
    Value v = objectForKey(key);
    switch (v.type()) {
    case Value::Type::String: return v.stringValue();
    case Value::Type::Bool:
    case Value::Type::Integer: return std::to_string(v.integerValue());
    case Value::Type::Real: {
        char buffer[32];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v.doubleValue());
        return ec == std::errc() ? std::string(buffer, ptr) : std::string();
    }
    default: return {};
    }
}

void UserDefaults::setObject(const Value& value, std::string_view forKey)
{
    if (value.isNull()) {
        removeObjectForKey(forKey);
        return;
    }
    Error error;
    if (!propertyListData(value, PropertyListFormat::XML, &error)) {
        logError("UserDefaults: the value for \"" + std::string(forKey) + "\" cannot be stored (" +
                 error.localizedDescription + ")");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(forKey);
        if (it != values_.end() && it->second == value)
            return;
        values_.insert_or_assign(std::string(forKey), value);
        if (!writeLocked(&error))
            logError("UserDefaults: " + error.localizedDescription);
    }
    postDidChange();
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end())
            return;
        values_.erase(it);
        Error error;
        if (!writeLocked(&error))
            logError("UserDefaults: " + error.localizedDescription);
    }
    postDidChange();
}

bool UserDefaults::synchronize(Error* error)
{
    std::lock_guard lock(mutex_);
    return writeLocked(error);
}

// Writes a temporary file beside the real one and renames it over, so that a
// crash or a full disk never leaves a half-written defaults file.
bool UserDefaults::writeLocked(Error* error)
{
    if (file_.empty())
        return true;
    std::optional<Data> data = propertyListData(Value(values_), PropertyListFormat::XML, error);
    if (!data)
        return false;

    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (ec)
        return fail(error, errorDomain, 1, "cannot create " + file_.parent_path().string() + ": " + ec.message());

    std::random_device random;
    fs::path temporary = file_;
    temporary += ".tmp-" + std::to_string(random());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, ec);
            return fail(error, errorDomain, 2, "cannot write " + temporary.string());
        }
    }
    fs::rename(temporary, file_, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fail(error, errorDomain, 3, "cannot replace " + file_.string() + ": " + ec.message());
    }
    return true;
}

} // namespace zk
