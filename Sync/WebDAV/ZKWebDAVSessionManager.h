#pragma once
// All WebDAV traffic of a server account goes through one URL session of
// that account, kept in a process-wide table by the account's UUID. The
// session answers authentication challenges with the account's user name
// and password (read when asked, so edits take effect at once), trusts the
// account's own certificate exception besides the system's authorities,
// and hands every result back on the main thread.

#include "Sync/Http/URLSession.h"

#include "Platform/Foundation/Object.h"

#include <memory>

namespace zk {

class ZKServerAccount;

class ZKWebDAVSessionManager : public Object {
public:
    static Ref<ZKWebDAVSessionManager> webDAVSessionManagerForServerAccount(const Ref<ZKServerAccount>& account);
    // Drops every manager (for tests that start servers afresh).
    static void removeAllSessionManagers();

    explicit ZKWebDAVSessionManager(Ref<ZKServerAccount> account);

    std::shared_ptr<URLSessionTask> fetchData(URLRequest request, URLSessionHandlers::Completion completion,
                                              std::function<bool(const HTTPURLResponse&)> responseHandler = nullptr,
                                              std::function<void(const HTTPURLResponse&, const URLRequest&)>
                                                  redirectHandler = nullptr);

    const Ref<ZKServerAccount>& account() const { return account_; }
    URLSession& session() { return *session_; }

private:
    Ref<ZKServerAccount> account_;
    std::unique_ptr<URLSession> session_;
};

} // namespace zk
