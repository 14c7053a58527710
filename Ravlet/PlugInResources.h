#pragma once
// Relative-path access to the contents of a package plug-in (a folder, or a
// zip archive holding one top folder): scripts, string tables and images,
// with the user's localisations first.
//
// Every path comes from the package itself (its manifest), so each one is
// checked before use: absolute paths, ".." components and symbolic links
// that lead outside the package are refused, and reads are capped so that a
// package cannot make the program read an endless file. An archive is read
// in memory and never unpacked to disk: its entry names are checked when it
// is opened, and its size, its number of entries and each entry's expanded
// size are bounded.

#include "Platform/Foundation/Error.h"
#include "Platform/Unzip/VUUnzipArchive.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

inline constexpr const char* PlugInResourceErrorDomain = "com.varoworks.Ravlet.PlugInResource";
enum PlugInResourceErrorCode : long {
    PlugInResourceOutsidePackage = 1,
    PlugInResourceUnreadable = 2,
    PlugInResourceTooLarge = 3,
    PlugInResourceBadStringTable = 4,
};

// An archive package whose entries do not all lie in one top folder.
inline constexpr const char* ZipResourceLoaderErrorDomain = "Ravlet.ZipResourceLoader.Error";
enum ZipResourceLoaderErrorCode : long {
    ZipNoPathForSourceURL = 0,
    ZipNoTopLevelDirectoryInArchive = 1,
};

// Largest script or image a package may hold, and largest string table.
inline constexpr size_t plugInMaximumResourceSize = 16 * 1024 * 1024;
inline constexpr size_t plugInMaximumStringTableSize = 1024 * 1024;
// Most entries a string table may hold.
inline constexpr size_t plugInMaximumStringTableEntries = 10000;
// Largest archive package file, most entries it may hold, and most bytes
// all its entries may expand to together.
inline constexpr size_t plugInMaximumArchiveSize = 64 * 1024 * 1024;
inline constexpr size_t plugInMaximumArchiveEntries = 10000;
inline constexpr uint64_t plugInMaximumArchiveExpandedSize = uint64_t(256) * 1024 * 1024;

using StringTableEntries = std::map<std::string, std::string, std::less<>>;

// Reads a string table: the classic text form ("key" = "value";, with
// comments) or a property list (XML or binary) whose root is a dictionary of
// strings. Refuses tables over the size or entry caps.
std::optional<StringTableEntries> parseStringTable(std::string_view data, Error* error);

// The user's preferred localisations, most preferred first, from LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG ("de_CH.UTF-8" gives "de_CH" and "de"),
// always ending with "en" and "Base".
std::vector<std::string> preferredLocalizations();

class PlugInResources {
public:
    explicit PlugInResources(std::filesystem::path packageRoot);
    // A package stored as a zip archive of one top folder. Fails with the
    // archive's error, or ZipNoTopLevelDirectoryInArchive.
    static std::shared_ptr<PlugInResources> withArchive(const std::filesystem::path& archivePath, Error* error);

    // For a folder, the folder; for an archive "Tool.zip", a folder "Tool"
    // beside it, which the resources' file URLs name (nothing is there).
    const std::filesystem::path& root() const { return root_; }
    bool isArchive() const { return archive_ != nullptr; }
    // The localisations that have a "Resources/<name>.lproj" folder.
    std::vector<std::string> availableLocalizations() const;
    // The file a package-relative path names, refused when it leads
    // outside the package.
    std::optional<std::filesystem::path> resolve(std::string_view relativePath, Error* error) const;
    // The bytes of a package-relative file, at most `limit` of them.
    std::optional<std::string> data(std::string_view relativePath, size_t limit, Error* error) const;
    // The package-relative path of a resource: the copy in the most
    // preferred localisation that has one, else the one directly in
    // "Resources"; none when there is no such file (or it leaves the package).
    std::optional<std::string> pathForResource(std::string_view name) const;
    // The entry of a table ("<table>.strings"), looked up like resources;
    // a table that cannot be read counts as absent and is reported on
    // standard output at each lookup.
    std::optional<std::string> localizedString(std::string_view key, std::string_view table) const;

private:
    PlugInResources() = default;
    // Whether the package has a regular file at the checked relative path.
    bool hasFile(const std::string& relativePath) const;

    std::filesystem::path root_;
    std::vector<std::string> localizations_;
    Ref<zk::VUUnzipArchive> archive_;
    // The top folder of an archive with its "/".
    std::string prefix_;
};

} // namespace zk::Ravlet
