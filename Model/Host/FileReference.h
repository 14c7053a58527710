#pragma once
// A persistent reference to a file, stored as bytes: the file's absolute path
// together with its identity (device and inode) and its size when the
// reference was made. Resolving it finds the file again and refuses to hand
// out a different file that now sits at the same path.
//
// Byte form (little-endian): "ZKFR", a version byte (1), device (8 bytes),
// inode (8), size (8), path length (4) and the path's UTF-8 bytes. Readers
// refuse anything else, so bytes from a damaged or foreign document give an
// error rather than a reference.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zk {

inline constexpr const char* FileReferenceErrorDomain = "FileReferenceErrorDomain";
enum FileReferenceErrorCode : long {
    FileReferenceCannotReferenceError = 1,  // the file to reference cannot be examined
    FileReferenceMalformedDataError = 2,    // the bytes are not a reference
    FileReferenceFileMissingError = 3,      // no file at the stored path (nor at any candidate)
    FileReferenceFileReplacedError = 4,     // another file now sits at the stored path
};

class FileReference {
public:
    // The longest path a reference holds (bytes).
    static constexpr size_t maximumPathLength = 4096;

    // A reference to the existing file at an absolute path; nullopt with the
    // reason when the path is relative, too long, or nothing can be examined
    // there.
    static std::optional<FileReference> forFile(const std::filesystem::path& path, Error* error = nullptr);
    // Reads the byte form; nullopt with the reason when the bytes are not one.
    static std::optional<FileReference> withData(const Data& data, Error* error = nullptr);

    Data data() const;

    // The file the reference names: the stored path when the file there is
    // still the referenced one, else the first candidate path that holds the
    // referenced file (a document moved together with its files). Fails with
    // FileReferenceFileReplacedError when the stored path holds another file
    // and no candidate matches, and with FileReferenceFileMissingError when
    // nothing matches at all.
    std::optional<std::filesystem::path> resolve(const std::vector<std::filesystem::path>& candidates = {},
                                                 Error* error = nullptr) const;

    const std::filesystem::path& path() const { return path_; }
    uint64_t device() const { return device_; }
    uint64_t inode() const { return inode_; }
    // The size when the reference was made; a hint only (files change).
    uint64_t fileSize() const { return fileSize_; }

    friend bool operator==(const FileReference&, const FileReference&) = default;

private:
    FileReference() = default;

    std::filesystem::path path_;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
    uint64_t fileSize_ = 0;
};

} // namespace zk
