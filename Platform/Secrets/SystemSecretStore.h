#pragma once
// Secrets kept by the desktop's secret service (the freedesktop.org Secret
// Service on the session bus, through libsecret), each under the attributes
// "service" and "account" in the default collection.
//
// Secrets saved in the file store before a secret service ran are still
// found: a secret the service does not have is looked up in the file store
// and, when found, moved into the service. A service that refuses to store
// (a locked collection with no one to unlock it) leaves the secret in the
// file store, so that nothing the user typed is lost.

#include "Platform/Foundation/SecretStore.h"

namespace zk {

class SystemSecretStore : public SecretStore {
public:
    // `earlier` is the file store read for secrets the service lacks; it
    // must outlive this store.
    explicit SystemSecretStore(FileSecretStore& earlier);

    // Whether a secret service answers on the session bus (the reason in
    // *error when not).
    static bool serviceAnswers(Error* error);

    std::optional<std::string> secret(std::string_view service, std::string_view account, Error* error) const override;
    bool setSecret(std::string_view service, std::string_view account, std::string_view secret, Error* error) override;
    bool removeSecret(std::string_view service, std::string_view account, Error* error) override;

private:
    FileSecretStore& earlier_;
};

// The program's system store when a secret service answers, else null
// (the reason logged).
SecretStore* systemSecretStoreIfAnswering();

// Makes the system store the default store from its first use on, when a
// secret service answers then; otherwise the file store stays.
void useSystemSecretStoreWhenAnswering();

} // namespace zk
