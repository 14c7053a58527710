#include "Ravlet/PlugInResources.h"

#include "Ravlet/PlugIn.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Unzip/VUZipNames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zk::Ravlet {

namespace fs = std::filesystem;

namespace {

bool failResource(Error* error, long code, const std::string& message)
{
    return zk::fail(error, PlugInResourceErrorDomain, code, message);
}

// The classic ".strings" text form.
class StringsReader {
public:
    explicit StringsReader(std::string_view text) : text_(text) {}

    std::optional<StringTableEntries> read(Error* error)
    {
        StringTableEntries entries;
        for (;;) {
            if (!skipSpaceAndComments(error))
                return std::nullopt;
            if (position_ >= text_.size())
                return entries;
            std::optional<std::string> key = token(error);
            if (!key)
                return std::nullopt;
            if (!skipSpaceAndComments(error))
                return std::nullopt;
            std::string value = *key;
            if (position_ < text_.size() && text_[position_] == '=') {
                ++position_;
                if (!skipSpaceAndComments(error))
                    return std::nullopt;
                std::optional<std::string> v = token(error);
                if (!v)
                    return std::nullopt;
                value = std::move(*v);
                if (!skipSpaceAndComments(error))
                    return std::nullopt;
            }
            if (position_ >= text_.size() || text_[position_] != ';') {
                bad(error, "\";\" expected");
                return std::nullopt;
            }
            ++position_;
            if (entries.size() >= plugInMaximumStringTableEntries) {
                failResource(error, PlugInResourceTooLarge, "The string table has more than " +
                                                        std::to_string(plugInMaximumStringTableEntries) + " entries.");
                return std::nullopt;
            }
            entries[*key] = std::move(value);
        }
    }

private:
    bool bad(Error* error, const std::string& what)
    {
        return failResource(error, PlugInResourceBadStringTable,
                    "The string table is invalid at offset " + std::to_string(position_) + ": " + what + ".");
    }
    bool skipSpaceAndComments(Error* error)
    {
        while (position_ < text_.size()) {
            char c = text_[position_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++position_;
            } else if (text_.substr(position_, 2) == "//") {
                size_t end = text_.find('\n', position_);
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(position_, 2) == "/*") {
                size_t end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos)
                    return bad(error, "unterminated comment");
                position_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }
    static bool isBareCharacter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '$' || c == '-' || c == '/' || c == ':';
    }
    std::optional<std::string> token(Error* error)
    {
        if (position_ >= text_.size()) {
            bad(error, "a string was expected");
            return std::nullopt;
        }
        if (text_[position_] != '"') {
            size_t start = position_;
            while (position_ < text_.size() && isBareCharacter(text_[position_]))
                ++position_;
            if (position_ == start) {
                bad(error, "a string was expected");
                return std::nullopt;
            }
            return std::string(text_.substr(start, position_ - start));
        }
        ++position_;
        std::string out;
        while (position_ < text_.size()) {
            char c = text_[position_++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (position_ >= text_.size())
                break;
            char e = text_[position_++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'U':
            case 'u': {
                if (position_ + 4 > text_.size()) {
                    bad(error, "a bad \\U escape");
                    return std::nullopt;
                }
                char32_t scalar = char32_t(std::strtoul(std::string(text_.substr(position_, 4)).c_str(), nullptr, 16));
                position_ += 4;
                zk::appendUTF8(out, scalar);
                break;
            }
            default: out.push_back(e); break;
            }
        }
        bad(error, "an unterminated string");
        return std::nullopt;
    }

    std::string_view text_;
    size_t position_ = 0;
};

bool isInside(const fs::path& root, const fs::path& path)
{
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

} // namespace

std::optional<StringTableEntries> parseStringTable(std::string_view data, Error* error)
{
    if (data.size() > plugInMaximumStringTableSize) {
        failResource(error, PlugInResourceTooLarge, "The string table is larger than " +
                                                std::to_string(plugInMaximumStringTableSize) + " bytes.");
        return std::nullopt;
    }
    if (data.substr(0, 6) == "bplist" || data.substr(0, 5) == "<?xml" || data.substr(0, 6) == "<plist") {
        Error plistError;
        std::optional<zk::Value> root = propertyListFromData(Data(data.begin(), data.end()), &plistError);
        if (!root || !root->isDictionary()) {
            failResource(error, PlugInResourceBadStringTable, "The string table is not a dictionary of strings.");
            return std::nullopt;
        }
        if (root->dictionaryValue().size() > plugInMaximumStringTableEntries) {
            failResource(error, PlugInResourceTooLarge, "The string table has more than " +
                                                    std::to_string(plugInMaximumStringTableEntries) + " entries.");
            return std::nullopt;
        }
        StringTableEntries entries;
        for (const auto& [key, value] : root->dictionaryValue())
            if (value.isString())
                entries[key] = value.stringValue();
        return entries;
    }
    // A UTF-8 byte-order mark is allowed before the text form.
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);
    return StringsReader(data).read(error);
}

std::vector<std::string> preferredLocalizations()
{
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        if (!name.empty() && name != "C" && name != "POSIX" && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    };
    auto addLocale = [&](std::string locale) {
        locale = locale.substr(0, locale.find_first_of(".@"));
        add(locale);
        add(locale.substr(0, locale.find('_')));
    };
    if (const char* language = std::getenv("LANGUAGE")) {
        std::string list = language;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            addLocale(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) {
            addLocale(value);
            break;
        }
    add("en");
    add("Base");
    return out;
}

PlugInResources::PlugInResources(fs::path packageRoot) : localizations_(preferredLocalizations())
{
    std::error_code ec;
    root_ = fs::weakly_canonical(packageRoot, ec);
    if (ec)
        root_ = packageRoot.lexically_normal();
}

std::shared_ptr<PlugInResources> PlugInResources::withArchive(const fs::path& archivePath, Error* error)
{
    const std::string url = fileURLString(archivePath);
    std::error_code ec;
    uintmax_t size = fs::file_size(archivePath, ec);
    if (ec) {
        failResource(error, PlugInResourceUnreadable, "Cannot read " + url + ".");
        return nullptr;
    }
    if (size > plugInMaximumArchiveSize) {
        failResource(error, PlugInResourceTooLarge,
             "The plug-in archive " + url + " is larger than " + std::to_string(plugInMaximumArchiveSize) + " bytes.");
        return nullptr;
    }
    Data bytes = Data(size_t(size));
    std::ifstream in(archivePath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        failResource(error, PlugInResourceUnreadable, "Cannot read " + url + ".");
        return nullptr;
    }
    Ref<VUUnzipArchive> archive = VUUnzipArchive::archiveWithData(std::move(bytes), error, plugInMaximumResourceSize,
                                                                  plugInMaximumArchiveExpandedSize);
    if (!archive)
        return nullptr;
    if (archive->entries().size() > plugInMaximumArchiveEntries) {
        failResource(error, PlugInResourceTooLarge,
             "The plug-in archive " + url + " has more than " + std::to_string(plugInMaximumArchiveEntries) +
                 " entries.");
        return nullptr;
    }
    // Every entry must lie in one top folder, which is what the package is.
    std::string prefix;
    for (const VUUnzipArchive::Entry& entry : archive->entries()) {
        size_t slash = entry.name.find('/');
        std::string top = slash == std::string::npos ? std::string() : entry.name.substr(0, slash + 1);
        if (top.empty() || (!prefix.empty() && top != prefix)) {
            zk::fail(error, ZipResourceLoaderErrorDomain, ZipNoTopLevelDirectoryInArchive,
                     "The plug-in archive " + url + " does not hold exactly one top folder.");
            return nullptr;
        }
        prefix = top;
    }
    if (prefix.empty()) {
        zk::fail(error, ZipResourceLoaderErrorDomain, ZipNoTopLevelDirectoryInArchive,
                 "The plug-in archive " + url + " does not hold exactly one top folder.");
        return nullptr;
    }
    std::shared_ptr<PlugInResources> resources(new PlugInResources());
    resources->localizations_ = preferredLocalizations();
    resources->root_ = (archivePath.parent_path() / archivePath.stem()).lexically_normal();
    resources->archive_ = std::move(archive);
    resources->prefix_ = std::move(prefix);
    return resources;
}

std::vector<std::string> PlugInResources::availableLocalizations() const
{
    std::vector<std::string> out;
    if (archive_) {
        const std::string folder = prefix_ + "Resources/";
        for (const VUUnzipArchive::Entry& entry : archive_->entries()) {
            if (entry.name.compare(0, folder.size(), folder) != 0)
                continue;
            std::string rest = entry.name.substr(folder.size());
            std::string first = rest.substr(0, rest.find('/'));
            if (first.size() > 6 && first.ends_with(".lproj") && rest.size() > first.size())
                out.push_back(first.substr(0, first.size() - 6));
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    std::error_code ec;
    for (fs::directory_iterator it(root_ / "Resources", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == ".lproj")
            out.push_back(path.stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<fs::path> PlugInResources::resolve(std::string_view relativePath, Error* error) const
{
    fs::path relative(relativePath);
    bool escapes = relative.empty() || relative.is_absolute() || relativePath.find('\0') != std::string_view::npos;
    for (const fs::path& part : relative)
        if (part == "..")
            escapes = true;
    if (archive_ && !escapes) {
        // Archive entries are looked up by name, never followed on disk;
        // the name must be one the archive could hold.
        if (VUIsSafeEntryName(relativePath))
            return root_ / relative;
        escapes = true;
    }
    std::error_code ec;
    fs::path resolved = escapes ? fs::path() : fs::weakly_canonical(root_ / relative, ec);
    if (escapes || ec || !isInside(root_, resolved)) {
        failResource(error, PlugInResourceOutsidePackage,
             "The resource \"" + std::string(relativePath) + "\" is outside the plug-in's folder.");
        return std::nullopt;
    }
    return resolved;
}

std::optional<std::string> PlugInResources::data(std::string_view relativePath, size_t limit, Error* error) const
{
    std::optional<fs::path> path = resolve(relativePath, error);
    if (!path)
        return std::nullopt;
    const std::string name(relativePath);
    auto unreadable = [&]() -> std::optional<std::string> {
        failResource(error, PlugInResourceUnreadable, "The resource \"" + name + "\" cannot be read.");
        return std::nullopt;
    };
    auto tooLarge = [&]() -> std::optional<std::string> {
        failResource(error, PlugInResourceTooLarge,
             "The resource \"" + name + "\" is larger than " + std::to_string(limit) + " bytes.");
        return std::nullopt;
    };
    if (archive_) {
        const VUUnzipArchive::Entry* entry = archive_->entryNamed(prefix_ + name);
        if (!entry || entry->isDirectory)
            return unreadable();
        if (entry->uncompressedSize > limit)
            return tooLarge();
        std::optional<Data> bytes = archive_->dataForEntry(*entry, error);
        if (!bytes)
            return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec))
        return unreadable();
    uintmax_t size = fs::file_size(*path, ec);
    if (ec)
        return unreadable();
    if (size > limit)
        return tooLarge();
    std::ifstream in(*path, std::ios::binary);
    std::string bytes(size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(size)))
        return unreadable();
    return bytes;
}

bool PlugInResources::hasFile(const std::string& relativePath) const
{
    std::optional<fs::path> path = resolve(relativePath, nullptr);
    if (!path)
        return false;
    if (archive_) {
        const VUUnzipArchive::Entry* entry = archive_->entryNamed(prefix_ + relativePath);
        return entry && !entry->isDirectory;
    }
    std::error_code ec;
    return fs::is_regular_file(*path, ec);
}

std::optional<std::string> PlugInResources::pathForResource(std::string_view name) const
{
    std::vector<std::string> candidates;
    for (const std::string& localization : localizations_)
        candidates.push_back("Resources/" + localization + ".lproj/" + std::string(name));
    candidates.push_back("Resources/" + std::string(name));
    for (const std::string& candidate : candidates)
        if (hasFile(candidate))
            return candidate;
    return std::nullopt;
}

std::optional<std::string> PlugInResources::localizedString(std::string_view key, std::string_view table) const
{
    std::optional<std::string> path = pathForResource(std::string(table) + ".strings");
    if (!path)
        return std::nullopt;
    Error error;
    std::optional<std::string> bytes = data(*path, plugInMaximumStringTableSize, &error);
    std::optional<StringTableEntries> entries = bytes ? parseStringTable(*bytes, &error) : std::nullopt;
    if (!entries) {
        std::printf("Cannot read the string table %s of %s: %s\n", path->c_str(), root_.c_str(),
                     error.localizedDescription.c_str());
        return std::nullopt;
    }
    auto found = entries->find(key);
    if (found == entries->end())
        return std::nullopt;
    return found->second;
}

} // namespace zk::Ravlet
