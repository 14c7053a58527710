#pragma once
// A loaded plug-in: its identity and version, its libraries, actions and
// handlers with their scripts and labels, and its resources. Immutable once
// loaded; a changed plug-in file becomes a new PlugIn object.
//
// Plug-ins come in two forms, told apart by the file name:
//   NAME.zkjs       one script whose manifest is a "/*{...}*/" comment,
//                   holding one action, handler or library; NAME.zkjsz is
//                   the same, gzip-compressed (a .zkjs may be compressed
//                   too);
//   NAME.zkplugin/  a folder with "manifest.json" and "Resources/", holding
//                   any number of libraries, actions and handlers, with
//                   string tables for labels and names; NAME.zip is such a
//                   folder in a zip archive, as its one top folder.

#include "Ravlet/API/VFVersionNumber.h"
#include "Ravlet/PlugInResources.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk::Ravlet {

extern const char* const PlugInSingleFileExtension; // "zkjs"
extern const char* const PlugInPackageExtension;    // "zkplugin"
extern const char* const PlugInCompressedSingleFileExtension; // "zkjsz"
extern const char* const PlugInArchiveExtension;    // "zip"

inline constexpr const char* PlugInLoaderErrorDomain = "com.varoworks.Ravlet.PlugInLoader";
enum PlugInLoaderErrorCode : long {
    PlugInInvalidSource = 1,   // a bad single-file plug-in
    PlugInInvalidAction = 2,   // a bad item script reference in a package
    PlugInInvalidManifest = 3, // a bad package manifest
    PlugInWrongTarget = 4,     // meant for other applications
    PlugInUnknownFileType = 5,
};

// Largest single-file plug-in and package manifest that are read.
inline constexpr size_t plugInMaximumManifestSize = 1024 * 1024;

class PlugIn : public zk::Object {
public:
    struct Source {
        std::string text;
        std::string url; // a file URL, shown in script errors
    };
    struct Library {
        std::string identifier;
        Source source;
    };
    struct Action {
        std::string identifier;
        Source source;
        std::string label, shortLabel, mediumLabel, longLabel, paletteLabel;
        // The package-relative path of its image; none for the default image.
        std::optional<std::string> imagePath;
    };
    struct Handler {
        std::string identifier;
        Source source;
        std::optional<std::vector<std::string>> classes;
        std::optional<std::vector<std::string>> events;
        std::string label;
    };
    using Warn = std::function<void(const std::string&)>;

    // Loads the plug-in at the path (either form); warnings of deprecated
    // keys go to `warn`. Fails with an error whose description is the
    // complete message.
    static Ref<PlugIn> load(const std::filesystem::path& path, const Warn& warn, Error* error);
    // The latest modification date of the file or of anything in the folder;
    // now when there is nothing there.
    static SystemDate contentDate(const std::filesystem::path& path);
    // Whether the path names a plug-in by its extension.
    static bool isPlugInPath(const std::filesystem::path& path);

    PlugIn(std::string identifier, std::filesystem::path path, Ref<VFVersionNumber> version, std::string displayName,
           std::string author, std::string description, std::vector<Library> libraries, std::vector<Action> actions,
           std::vector<Handler> handlers, std::shared_ptr<const PlugInResources> resources);

    const std::string& identifier() const { return identifier_; }
    const std::filesystem::path& path() const { return path_; }
    std::string url() const;
    const Ref<VFVersionNumber>& version() const { return version_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& author() const { return author_; }
    const std::string& plugInDescription() const { return description_; }
    const std::vector<Library>& libraries() const { return libraries_; }
    const std::vector<Action>& actions() const { return actions_; }
    const std::vector<Handler>& handlers() const { return handlers_; }
    // None for a single-file plug-in.
    const std::shared_ptr<const PlugInResources>& resources() const { return resources_; }

    const Action* action(std::string_view identifier) const;
    const Handler* handler(std::string_view identifier) const;
    static Ref<PlugIn> firstMatching(std::string_view identifier, const std::vector<Ref<PlugIn>>& plugIns);

private:
    std::string identifier_;
    std::filesystem::path path_;
    Ref<VFVersionNumber> version_;
    std::string displayName_;
    std::string author_;
    std::string description_;
    std::vector<Library> libraries_;
    std::vector<Action> actions_;
    std::vector<Handler> handlers_;
    std::shared_ptr<const PlugInResources> resources_;
};

// The file URL of a path, as plug-in messages show it.
std::string fileURLString(const std::filesystem::path& path);

} // namespace zk::Ravlet
