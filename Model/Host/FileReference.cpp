#include "Model/Host/FileReference.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zk {

namespace {

constexpr uint8_t magic[4] = {'Z', 'K', 'F', 'R'};
constexpr uint8_t currentVersion = 1;
constexpr size_t headerSize = sizeof(magic) + 1 + 3 * 8 + 4;

void putInteger(Data& data, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.push_back(uint8_t(value >> (8 * i)));
}

uint64_t getInteger(const Data& data, size_t& offset, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(data[offset + i]) << (8 * i);
    offset += bytes;
    return value;
}

struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
};

// The identity of what is at the path (following links); errno when nothing.
std::optional<Identity> identityAt(const std::filesystem::path& path, int* errorNumber)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errorNumber)
            *errorNumber = errno;
        return std::nullopt;
    }
    return Identity{uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size)};
}

} // namespace

std::optional<FileReference> FileReference::forFile(const std::filesystem::path& path, Error* error)
{
    if (!path.is_absolute()) {
        fail(error, FileReferenceErrorDomain, FileReferenceCannotReferenceError,
             "Cannot refer to \"" + path.string() + "\": the path is not absolute.");
        return std::nullopt;
    }
    std::filesystem::path normal = path.lexically_normal();
    if (normal.native().size() > maximumPathLength) {
        fail(error, FileReferenceErrorDomain, FileReferenceCannotReferenceError,
             "Cannot refer to a file whose path is longer than 4096 bytes.");
        return std::nullopt;
    }
    int errorNumber = 0;
    auto identity = identityAt(normal, &errorNumber);
    if (!identity) {
        fail(error, FileReferenceErrorDomain, FileReferenceCannotReferenceError,
             "Cannot refer to \"" + normal.string() + "\": " + std::strerror(errorNumber) + ".");
        return std::nullopt;
    }
    FileReference reference;
    reference.path_ = std::move(normal);
    reference.device_ = identity->device;
    reference.inode_ = identity->inode;
    reference.fileSize_ = identity->size;
    return reference;
}

Data FileReference::data() const
{
    const std::string& path = path_.native();
    Data data(magic, magic + sizeof(magic));
    data.reserve(headerSize + path.size());
    data.push_back(currentVersion);
    putInteger(data, device_, 8);
    putInteger(data, inode_, 8);
    putInteger(data, fileSize_, 8);
    putInteger(data, path.size(), 4);
    data.insert(data.end(), path.begin(), path.end());
    return data;
}

std::optional<FileReference> FileReference::withData(const Data& data, Error* error)
{
    auto malformed = [error](const std::string& reason) -> std::optional<FileReference> {
        fail(error, FileReferenceErrorDomain, FileReferenceMalformedDataError,
             "The file reference is damaged: " + reason + ".");
        return std::nullopt;
    };
    if (data.size() < headerSize || !std::equal(magic, magic + sizeof(magic), data.begin()))
        return malformed("it is not a file reference");
    if (data[sizeof(magic)] != currentVersion)
        return malformed("unknown version " + std::to_string(data[sizeof(magic)]));
    size_t offset = sizeof(magic) + 1;
    FileReference reference;
    reference.device_ = getInteger(data, offset, 8);
    reference.inode_ = getInteger(data, offset, 8);
    reference.fileSize_ = getInteger(data, offset, 8);
    uint64_t length = getInteger(data, offset, 4);
    if (length == 0 || length > maximumPathLength || length != data.size() - offset)
        return malformed("the path length does not match");
    std::string path(data.begin() + offset, data.end());
    if (path.find('\0') != std::string::npos)
        return malformed("the path holds a NUL byte");
    reference.path_ = path;
    if (!reference.path_.is_absolute())
        return malformed("the path is not absolute");
    return reference;
}

std::optional<std::filesystem::path> FileReference::resolve(const std::vector<std::filesystem::path>& candidates,
                                                            Error* error) const
{
    auto isReferencedFile = [this](const std::filesystem::path& path, bool* exists) {
        auto identity = identityAt(path, nullptr);
        if (exists)
            *exists = bool(identity);
        return identity && identity->device == device_ && identity->inode == inode_;
    };
    bool storedPathExists = false;
    if (isReferencedFile(path_, &storedPathExists))
        return path_;
    for (const auto& candidate : candidates) {
        if (isReferencedFile(candidate, nullptr))
            return candidate;
    }
    if (storedPathExists) {
        fail(error, FileReferenceErrorDomain, FileReferenceFileReplacedError,
             "The file at \"" + path_.string() + "\" is no longer the file that was referenced.");
    } else {
        fail(error, FileReferenceErrorDomain, FileReferenceFileMissingError,
             "The file \"" + path_.string() + "\" no longer exists.");
    }
    return std::nullopt;
}

} // namespace zk
