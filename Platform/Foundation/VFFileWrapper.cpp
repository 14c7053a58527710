#include "Platform/Foundation/VFFileWrapper.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zk {

const char* const VFFileWrapperErrorDomain = "VFFileWrapper";

namespace {

namespace fs = std::filesystem;

constexpr int maxFolderDepth = 64;

bool failPath(Error* error, const std::string& what, const fs::path& path, int code)
{
    return fail(error, VFFileWrapperErrorDomain, code, what + " \"" + path.string() + "\": " + std::strerror(code));
}

bool writeAll(int fd, const Data& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Flushes a folder's entries (new names, renames) to disk.
void syncFolder(const fs::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr size_t temporaryDigits = 16;

std::string temporaryPrefix(const fs::path& path)
{
    return "." + path.filename().string() + ".saving-";
}

std::string temporarySibling(const fs::path& path)
{
    static std::random_device device;
    std::uniform_int_distribution<unsigned long long> digits;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%016llx", digits(device));
    return temporaryPrefix(path) + suffix;
}

bool isTemporaryOf(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + temporaryDigits || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The lock a save holds on its temporary while it writes it; killed, the
// save loses it, which marks the temporary as left over. The descriptor
// that holds it is closed when the save ends.
struct SaveLock {
    int fd = -1;
    SaveLock() = default;
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Takes the lock on the open file or folder, copying its descriptor into
// `held` (once).
void takeSaveLock(int* held, int fd)
{
    if (!held || *held >= 0)
        return;
    *held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (*held >= 0)
        ::flock(*held, LOCK_EX);
}

// The permission bits of the file or folder at the path, when it exists and
// is of the kind given.
std::optional<mode_t> permissionsOf(const fs::path& path, bool directory)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || bool(S_ISDIR(info.st_mode)) != directory ||
        !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
        return std::nullopt;
    return info.st_mode & 07777;
}

bool readTree(const fs::path& path, const std::string& name, int depth, uint64_t& budget, Ref<VFFileWrapper>& out,
              Error* error)
{
    if (depth > maxFolderDepth)
        return fail(error, VFFileWrapperErrorDomain, ELOOP, "Folders nested too deeply at \"" + path.string() + "\"");
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return failPath(error, "Cannot read", path, errno);
    if (S_ISDIR(info.st_mode)) {
        out = VFFileWrapper::directory(name);
        std::error_code code;
        fs::directory_iterator it(path, code);
        if (code)
            return failPath(error, "Cannot list", path, code.value());
        for (const fs::directory_entry& entry : it) {
            Ref<VFFileWrapper> member;
            std::string memberName = entry.path().filename().string();
            if (!readTree(entry.path(), memberName, depth + 1, budget, member, error))
                return false;
            out->addFileWrapper(member);
        }
        return true;
    }
    if (!S_ISREG(info.st_mode))
        return fail(error, VFFileWrapperErrorDomain, EINVAL,
                    "\"" + path.string() + "\" is neither a regular file nor a folder");
    if (uint64_t(info.st_size) > budget)
        return fail(error, VFFileWrapperErrorDomain, EFBIG, "\"" + path.string() + "\" is too large to read");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return failPath(error, "Cannot open", path, errno);
    Data data(size_t(info.st_size));
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    int readError = errno;
    ::close(fd);
    if (done != data.size())
        return failPath(error, "Cannot read", path, done < data.size() && readError ? readError : EIO);
    budget -= done;
    out = VFFileWrapper::regularFile(std::move(data), name);
    return true;
}

} // namespace

bool VFIsSinglePathComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

Ref<VFFileWrapper> VFFileWrapper::regularFile(Data contents, std::string preferredFilename)
{
    Ref<VFFileWrapper> wrapper = make<VFFileWrapper>();
    wrapper->contents_ = std::move(contents);
    wrapper->filename_ = preferredFilename;
    wrapper->preferredFilename_ = std::move(preferredFilename);
    return wrapper;
}

Ref<VFFileWrapper> VFFileWrapper::directory(std::string preferredFilename)
{
    Ref<VFFileWrapper> wrapper = make<VFFileWrapper>();
    wrapper->isDirectory_ = true;
    wrapper->filename_ = preferredFilename;
    wrapper->preferredFilename_ = std::move(preferredFilename);
    return wrapper;
}

Ref<VFFileWrapper> VFFileWrapper::readFromPath(const fs::path& path, Error* error, uint64_t maxTotalBytes)
{
    Ref<VFFileWrapper> out;
    uint64_t budget = maxTotalBytes;
    if (!readTree(path, path.filename().string(), 0, budget, out, error))
        return nullptr;
    return out;
}

VFFileWrapper* VFFileWrapper::fileWrapperNamed(std::string_view name) const
{
    auto it = members_.find(std::string(name));
    return it == members_.end() ? nullptr : it->second.get();
}

std::string VFFileWrapper::addFileWrapper(Ref<VFFileWrapper> member)
{
    if (!isDirectory_ || !member)
        return {};
    std::string wanted = member->preferredFilename_.empty() ? member->filename_ : member->preferredFilename_;
    if (!VFIsSinglePathComponent(wanted))
        return {};
    std::string name = wanted;
    if (members_.count(name)) {
        size_t dot = wanted.rfind('.');
        std::string stem = dot == std::string::npos || dot == 0 ? wanted : wanted.substr(0, dot);
        std::string extension = dot == std::string::npos || dot == 0 ? std::string() : wanted.substr(dot);
        for (int n = 2; members_.count(name); ++n)
            name = stem + " " + std::to_string(n) + extension;
    }
    member->filename_ = name;
    members_.emplace(name, std::move(member));
    return name;
}

std::string VFFileWrapper::addRegularFile(Data contents, std::string_view preferredFilename)
{
    return addFileWrapper(regularFile(std::move(contents), std::string(preferredFilename)));
}

void VFFileWrapper::removeFileWrapper(std::string_view name)
{
    members_.erase(std::string(name));
}

// What a written tree takes from the version it replaces: the permissions
// of the members of the same name, and for new members no access bits that
// the old folder withheld.
struct VFFileWrapper::WriteModes {
    std::optional<fs::path> old;
    mode_t withheld = 0;
    // The descriptor that holds the save's lock, for the top of the tree.
    int* lockFd = nullptr;

    WriteModes member(const std::string& name) const
    {
        return WriteModes{old ? std::optional<fs::path>(*old / name) : std::nullopt, withheld, nullptr};
    }
};

namespace {

// Gives a new file or folder the permissions of the one it replaces, or
// takes the withheld bits away from those it was made with.
int applyPermissions(int fd, bool directory, const std::optional<fs::path>& old, mode_t withheld)
{
    std::optional<mode_t> kept = old ? permissionsOf(*old, directory) : std::nullopt;
    struct stat made;
    if (!kept && (withheld == 0 || ::fstat(fd, &made) != 0))
        return 0;
    return ::fchmod(fd, kept ? *kept : (made.st_mode & 07777 & ~withheld)) == 0 ? 0 : errno;
}

} // namespace

bool VFFileWrapper::writeTree(const fs::path& path, const WriteModes& modes, Error* error) const
{
    if (isDirectory_) {
        if (::mkdir(path.c_str(), 0777) != 0)
            return failPath(error, "Cannot make the folder", path, errno);
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return failPath(error, "Cannot open the folder", path, errno);
        takeSaveLock(modes.lockFd, fd);
        int code = applyPermissions(fd, true, modes.old, modes.withheld);
        ::close(fd);
        if (code != 0)
            return failPath(error, "Cannot set the permissions of", path, code);
        for (const auto& [name, member] : members_)
            if (!member->writeTree(path / name, modes.member(name), error))
                return false;
        syncFolder(path);
        return true;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return failPath(error, "Cannot create", path, errno);
    takeSaveLock(modes.lockFd, fd);
    int code = applyPermissions(fd, false, modes.old, modes.withheld);
    bool ok = code == 0 && writeAll(fd, contents_);
    if (ok)
        code = errno = 0;
    else if (code == 0)
        code = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        code = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok)
        return failPath(error, "Cannot write", path, code ? code : EIO);
    return true;
}

std::optional<fs::path> VFFileWrapper::resolvedTopLevelPath(const fs::path& path, Error* error)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    std::error_code code;
    fs::path resolved = fs::canonical(path, code);
    if (code) {
        fs::path pointsTo = fs::read_symlink(path, code);
        fail(error, VFFileWrapperErrorDomain, ENOENT,
             "\"" + path.string() + "\" is a symbolic link to \"" + pointsTo.string() + "\", which does not exist");
        return std::nullopt;
    }
    return resolved;
}

void VFFileWrapper::removeStaleSaves(const fs::path& path)
{
    const fs::path target = path.has_filename() ? path : path.parent_path();
    struct stat info;
    if (target.empty() || ::lstat(target.c_str(), &info) != 0)
        return;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = temporaryPrefix(target);
    std::error_code code;
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        const fs::path candidate = entry.path();
        struct stat found;
        if (!isTemporaryOf(candidate.filename().string(), prefix) || ::lstat(candidate.c_str(), &found) != 0 ||
            found.st_uid != ::geteuid() || !(S_ISDIR(found.st_mode) || S_ISREG(found.st_mode)))
            continue;
        leftovers.push_back(candidate);
    }
    for (const fs::path& candidate : leftovers) {
        int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A save that is still writing holds the lock; one that was killed
        // let it go with its process.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            fs::remove_all(candidate, code);
        ::close(fd);
    }
}

bool VFFileWrapper::writeToPath(const fs::path& path, Error* error) const
{
    std::optional<fs::path> resolved = resolvedTopLevelPath(path.has_filename() ? path : path.parent_path(), error);
    if (!resolved)
        return false;
    const fs::path target = *resolved;
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    removeStaleSaves(target);
    struct stat old;
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (exists && bool(S_ISDIR(old.st_mode)) != isDirectory_)
        return fail(error, VFFileWrapperErrorDomain, EEXIST,
                    "\"" + target.string() + "\" is " + (isDirectory_ ? "a file" : "a folder") +
                        " and cannot be replaced by a " + (isDirectory_ ? "folder" : "file"));
    if (exists && !S_ISDIR(old.st_mode) && !S_ISREG(old.st_mode))
        return fail(error, VFFileWrapperErrorDomain, EEXIST,
                    "\"" + target.string() + "\" is neither a regular file nor a folder and cannot be replaced");

    fs::path temporary = folder / temporarySibling(target);
    SaveLock lock;
    WriteModes modes;
    if (exists) {
        modes.old = target;
        // New members get none of the access the old folder's group or
        // others did not have.
        modes.withheld = isDirectory_ ? (~old.st_mode & 0077) : 0;
    }
    modes.lockFd = &lock.fd;
    std::error_code ignored;
    if (!writeTree(temporary, modes, error)) {
        fs::remove_all(temporary, ignored);
        return false;
    }
    if (exists && isDirectory_) {
        // A folder cannot be renamed over a non-empty one: the two are
        // swapped in one step and the old one, now under the temporary name,
        // is removed.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
            int code = errno;
            if (code != EINVAL && code != ENOSYS) {
                fs::remove_all(temporary, ignored);
                return failPath(error, "Cannot replace", target, code);
            }
            // A file system without the swap: the old folder steps aside
            // under a second temporary name first, so one of the two
            // versions always exists on disk.
            fs::path aside = folder / temporarySibling(target);
            if (::rename(target.c_str(), aside.c_str()) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
                code = errno;
                if (!fs::exists(target, ignored))
                    ::rename(aside.c_str(), target.c_str());
                fs::remove_all(temporary, ignored);
                return failPath(error, "Cannot replace", target, code);
            }
            syncFolder(folder);
            fs::remove_all(aside, ignored);
            return true;
        }
        syncFolder(folder);
        fs::remove_all(temporary, ignored);
        return true;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int code = errno;
        fs::remove_all(temporary, ignored);
        return failPath(error, "Cannot replace", target, code);
    }
    syncFolder(folder);
    return true;
}

} // namespace zk
