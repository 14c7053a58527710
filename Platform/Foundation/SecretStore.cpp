#include "Platform/Foundation/SecretStore.h"

#include "Platform/Foundation/PropertyList.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zk {

const char* const SecretStoreErrorDomain = "SecretStoreErrorDomain";

namespace {

// Secrets files are small; anything larger is not ours.
constexpr off_t maximumFileBytes = 1 << 20;

bool failWith(Error* error, const std::string& message)
{
    return fail(error, SecretStoreErrorDomain, 1, message);
}

// Reads the dictionary of the file: empty when there is no file yet,
// nullopt (with the reason) when it cannot be trusted or read.
std::optional<ValueDictionary> readStore(const std::filesystem::path& file, Error* error)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ValueDictionary{};
        failWith(error, "The secrets file " + file.string() + " cannot be opened: " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || info.st_size > maximumFileBytes) {
        ::close(fd);
        failWith(error, "The secrets file " + file.string() +
                            " is not a private file of this user (it must be readable by its owner only).");
        return std::nullopt;
    }
    Data bytes(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    if (bytes.empty())
        return ValueDictionary{};
    Error parseError;
    auto value = propertyListFromData(bytes, &parseError);
    if (!value || !value->isDictionary()) {
        failWith(error, "The secrets file " + file.string() + " cannot be read.");
        return std::nullopt;
    }
    return value->dictionaryValue();
}

bool writeStore(const std::filesystem::path& file, const ValueDictionary& store, Error* error)
{
    std::error_code ec;
    auto folder = file.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        ::chmod(folder.c_str(), 0700);
    }
    auto data = propertyListData(Value(store), PropertyListFormat::XML);
    auto temporary = file;
    temporary += ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(error, "The secrets file " + file.string() + " cannot be written: " + std::strerror(errno));
    ::fchmod(fd, 0600);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    bool ok = done == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return failWith(error, "The secrets file " + file.string() + " cannot be written.");
    }
    return true;
}

} // namespace

namespace {

std::atomic<SecretStore*> chosenDefaultStore{nullptr};
std::mutex providerMutex;
SecretStore* (*defaultStoreProvider)() = nullptr;

} // namespace

SecretStore& SecretStore::defaultStore()
{
    if (SecretStore* chosen = chosenDefaultStore.load(std::memory_order_acquire))
        return *chosen;
    {
        std::lock_guard lock(providerMutex);
        if (auto provider = std::exchange(defaultStoreProvider, nullptr)) {
            if (SecretStore* provided = provider()) {
                chosenDefaultStore.store(provided, std::memory_order_release);
                return *provided;
            }
        }
    }
    static FileSecretStore store(FileSecretStore::defaultFilePath());
    return store;
}

void SecretStore::setDefaultStoreProvider(SecretStore* (*provider)())
{
    std::lock_guard lock(providerMutex);
    defaultStoreProvider = provider;
}

void SecretStore::setDefaultStore(SecretStore* store)
{
    chosenDefaultStore.store(store, std::memory_order_release);
}

FileSecretStore::FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileSecretStore::defaultFilePath()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "zarvik" / "secrets.plist";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "zarvik" / "secrets.plist";
    return {};
}

std::optional<std::string> FileSecretStore::secret(std::string_view service, std::string_view account,
                                                   Error* error) const
{
    std::lock_guard lock(mutex_);
    auto store = readStore(file_, error);
    if (!store)
        return std::nullopt;
    const Value& value = Value(*store)[service][account];
    if (!value.isString())
        return std::nullopt;
    return value.stringValue();
}

bool FileSecretStore::setSecret(std::string_view service, std::string_view account, std::string_view secret,
                                Error* error)
{
    std::lock_guard lock(mutex_);
    auto store = readStore(file_, error);
    if (!store)
        return false;
    ValueDictionary accounts = (*store)[std::string(service)].dictionaryValue();
    accounts[std::string(account)] = Value(std::string(secret));
    (*store)[std::string(service)] = Value(std::move(accounts));
    return writeStore(file_, *store, error);
}

bool FileSecretStore::removeSecret(std::string_view service, std::string_view account, Error* error)
{
    std::lock_guard lock(mutex_);
    auto store = readStore(file_, error);
    if (!store)
        return false;
    auto found = store->find(service);
    if (found == store->end())
        return true;
    ValueDictionary accounts = found->second.dictionaryValue();
    accounts.erase(std::string(account));
    (*store)[std::string(service)] = Value(std::move(accounts));
    return writeStore(file_, *store, error);
}

} // namespace zk
