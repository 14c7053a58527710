#pragma once
// Where passwords and tokens live: a small interface with one store kept in
// a file that only its owner can read. Secrets never go into defaults or
// logs; an error names the service and account, never the secret.
//
// The file store keeps one property list (service -> account -> secret) at
// $XDG_DATA_HOME/zarvik/secrets.plist (~/.local/share/zarvik/ when unset),
// with mode 0600 inside a 0700 folder. A file that others can read or
// write, or that belongs to someone else, is refused rather than used.

#include "Platform/Foundation/Error.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

extern const char* const SecretStoreErrorDomain;

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret of the account at the service; nullopt when none is kept
    // (and then, for a store that cannot be read, the reason in *error).
    virtual std::optional<std::string> secret(std::string_view service, std::string_view account, Error* error) const = 0;
    [[nodiscard]] virtual bool setSecret(std::string_view service, std::string_view account, std::string_view secret,
                                         Error* error) = 0;
    [[nodiscard]] virtual bool removeSecret(std::string_view service, std::string_view account, Error* error) = 0;

    // The store the program uses: the file store at its default place
    // unless another one was set.
    static SecretStore& defaultStore();
    // Makes `store` the default (it must outlive its use); null goes back to
    // the file store. Set once at start-up, before any secret is read.
    static void setDefaultStore(SecretStore* store);
    // A function asked once, at the first use of the default store when none
    // was set, for the store to use; null keeps the file store. Programs set
    // it at start-up so that only those that read secrets pay for finding
    // the store.
    static void setDefaultStoreProvider(SecretStore* (*provider)());
};

class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(std::filesystem::path file);
    static std::filesystem::path defaultFilePath();

    std::optional<std::string> secret(std::string_view service, std::string_view account, Error* error) const override;
    bool setSecret(std::string_view service, std::string_view account, std::string_view secret, Error* error) override;
    bool removeSecret(std::string_view service, std::string_view account, Error* error) override;

    const std::filesystem::path& filePath() const { return file_; }

private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
};

} // namespace zk
