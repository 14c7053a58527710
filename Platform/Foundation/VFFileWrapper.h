#pragma once
// A file or folder held in memory: a regular file with its bytes, or a folder
// of named members. Plan packages are built as a wrapper and written in one
// step, and read from disk into a wrapper before anything is parsed.
//
// Member names are single path components ("a.xml", never "a/b", "..", or
// empty): a name that is not is refused when it is added, and a folder on
// disk holding anything but regular files and folders (links, devices) is
// refused when read, so nothing read or written through a wrapper can reach
// outside its folder.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

// The error domain of file wrappers; the message says what failed and where.
extern const char* const VFFileWrapperErrorDomain;

// True when the name can stand as one member of a folder: not empty, not "."
// or "..", no "/" and no NUL.
bool VFIsSinglePathComponent(std::string_view name);

class VFFileWrapper : public Object {
public:
    static Ref<VFFileWrapper> regularFile(Data contents, std::string preferredFilename = {});
    static Ref<VFFileWrapper> directory(std::string preferredFilename = {});

    // Reads the file or folder at the path. The total of the file sizes is
    // bounded by `maxTotalBytes` and the depth of folders by 64; beyond them,
    // and for links or special files, the read fails with an error.
    static Ref<VFFileWrapper> readFromPath(const std::filesystem::path& path, Error* error,
                                           uint64_t maxTotalBytes = uint64_t(2) << 30);

    bool isRegularFile() const { return !isDirectory_; }
    bool isDirectory() const { return isDirectory_; }

    // The name the wrapper has in its folder (or was read under).
    const std::string& filename() const { return filename_; }
    const std::string& preferredFilename() const { return preferredFilename_; }
    void setPreferredFilename(std::string name) { preferredFilename_ = std::move(name); }

    // The bytes of a regular file; empty for a folder.
    const Data& regularFileContents() const { return contents_; }

    // The members of a folder by name.
    const std::map<std::string, Ref<VFFileWrapper>>& fileWrappers() const { return members_; }
    // The member of that name, or null.
    VFFileWrapper* fileWrapperNamed(std::string_view name) const;

    // Adds the member under its preferred name; when the name is taken the
    // folder makes it unique ("name 2.xml", "name 3.xml" ...). Answers the
    // name used, or an empty string when the wrapper is not a folder or the
    // name is not a single path component.
    std::string addFileWrapper(Ref<VFFileWrapper> member);
    std::string addRegularFile(Data contents, std::string_view preferredFilename);
    // Removes the member of that name, if any.
    void removeFileWrapper(std::string_view name);

    // Writes the file or folder to the path. The whole tree is first written
    // beside the path under a fresh temporary name, flushed to disk, and then
    // put in place in one rename (a folder swaps with the old one, which is
    // removed afterwards), so that the path holds the old or the new version
    // at every moment. Fails, leaving the old version, on any write error.
    //
    // A path that is a symbolic link is followed: the file or folder it
    // points to is replaced and the link stays. Replacing keeps the
    // permissions of the old version (of the folder and of each member of
    // the same name); new members get no more access than the old folder
    // gave. Hidden temporaries that killed saves left beside the path are
    // removed first.
    bool writeToPath(const std::filesystem::path& path, Error* error) const;

    // Removes what saves to `path` left beside it when they were killed (the
    // hidden ".NAME.saving-..." folders and files). A save in progress holds
    // a lock on its temporary and is left alone; nothing is removed while
    // the path itself is missing, as a temporary may then hold the only copy.
    static void removeStaleSaves(const std::filesystem::path& path);

    // The path a top-level symbolic link points to (followed to the end),
    // or the path itself when it is no link; none, with the reason, for a
    // link that leads nowhere.
    static std::optional<std::filesystem::path> resolvedTopLevelPath(const std::filesystem::path& path,
                                                                     Error* error);

private:
    struct WriteModes;
    bool writeTree(const std::filesystem::path& path, const WriteModes& modes, Error* error) const;

    bool isDirectory_ = false;
    std::string filename_;
    std::string preferredFilename_;
    Data contents_;
    std::map<std::string, Ref<VFFileWrapper>> members_;
};

} // namespace zk
