#include "StrovaneShapes/Images/DTFileReference.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

namespace {

// A path with "." and ".." taken out; empty for a path no file can have.
std::string normalisedPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    return std::filesystem::path(path).lexically_normal().string();
}

DTFileIdentity identityOf(const struct stat& status)
{
    double seconds = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
    return {uint64_t(status.st_dev), uint64_t(status.st_ino), SystemDate::fromUnixTime(seconds)};
}

const std::string* stringFor(const ValueDictionary& d, const char* key)
{
    auto it = d.find(key);
    return it != d.end() && it->second.isString() ? &it->second.stringValue() : nullptr;
}

} // namespace

DTFileReference::DTFileReference(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        absolutePath_ = normalisedPath(path);
}

std::optional<DTFileReference> DTFileReference::withPropertyList(const Value& plist)
{
    if (!plist.isDictionary())
        return std::nullopt;
    DTFileReference reference;
    if (const std::string* bookmark = stringFor(plist.dictionaryValue(), "bookmark"); bookmark && !bookmark->empty() &&
                                                                                        bookmark->front() == '/')
        reference.absolutePath_ = normalisedPath(*bookmark);
    if (const std::string* path = stringFor(plist.dictionaryValue(), "path"); path && !path->empty() && path->front() != '/')
        reference.relativePath_ = path->find('\0') == std::string::npos ? *path : std::string();
    reference.readPropertyList_ = plist.dictionaryValue();
    return reference;
}

std::optional<Value> DTFileReference::propertyListRepresentation() const
{
    std::optional<std::string> absolute = fileURL();
    ValueDictionary d = readPropertyList_;
    if (absolute)
        d["bookmark"] = *absolute;
    if (absolute && portfolioDirectory_)
        d["path"] = std::filesystem::path(*absolute).lexically_relative(*portfolioDirectory_).string();
    else if (!relativePath_.empty())
        d["path"] = relativePath_;
    if (d.empty())
        return std::nullopt;
    return Value(std::move(d));
}

void DTFileReference::setPortfolioDirectory(std::optional<std::string> directory)
{
    if (directory && (directory->empty() || directory->front() != '/'))
        directory.reset(); // only an absolute folder anchors relative paths
    portfolioDirectory_ = directory ? std::optional(normalisedPath(*directory)) : std::nullopt;
}

void DTFileReference::moveRelativePathUpOneFolder()
{
    if (relativePath_.size() >= 4 && relativePath_.compare(0, 3, "../") == 0)
        relativePath_.erase(0, 3);
}

std::optional<std::string> DTFileReference::fileURL() const
{
    std::optional<std::string> relative;
    if (!relativePath_.empty() && portfolioDirectory_) {
        std::string joined = normalisedPath(*portfolioDirectory_ + "/" + relativePath_);
        if (!joined.empty())
            relative = joined;
    }
    struct stat status;
    if (!absolutePath_.empty() && (!relative || ::stat(absolutePath_.c_str(), &status) == 0))
        return absolutePath_;
    return relative;
}

std::optional<DTFileIdentity> DTFileReference::currentIdentity() const
{
    std::optional<std::string> path = fileURL();
    struct stat status;
    if (!path || ::stat(path->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf(status);
}

std::optional<Data> DTFileReference::readContents(DTFileIdentity* identity, std::string* error) const
{
    auto fail = [&](std::string reason) -> std::optional<Data> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    std::optional<std::string> path = fileURL();
    if (!path)
        return fail("the link names no file that can be found");
    // Non-blocking, so that opening a pipe does not wait for a writer; the
    // checks below are made on the file opened, not on the path.
    int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(*path + ": " + std::strerror(errno));
    struct stat status;
    std::optional<Data> result;
    std::string reason;
    if (::fstat(fd, &status) != 0)
        reason = *path + ": " + std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        reason = *path + ": not a regular file";
    else if (uint64_t(status.st_size) > maximumFileBytes)
        reason = *path + ": larger than " + std::to_string(maximumFileBytes >> 20) + " MB";
    else {
        Data bytes(size_t(status.st_size));
        size_t done = 0;
        ssize_t n = 1;
        while (done < bytes.size() && n != 0) {
            n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR)
                break;
            done += n > 0 ? size_t(n) : 0;
        }
        if (n < 0) {
            reason = *path + ": " + std::strerror(errno);
        } else {
            // A file that shrank while it was read gives what it holds.
            bytes.resize(done);
            result = std::move(bytes);
            if (identity)
                *identity = identityOf(status);
        }
    }
    ::close(fd);
    if (!result)
        return fail(reason);
    return result;
}

} // namespace zk
