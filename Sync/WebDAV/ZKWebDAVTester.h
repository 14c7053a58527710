#pragma once
// Checks that a WebDAV account can be used: the server answers property
// requests at the account's URL, the user may write there, and the server
// hands out ETags. Reports through the account's status fields and once to
// its delegate (not after cancel).
//
// Steps: 0 PROPFIND (Depth 0) of "getetag" and "current-user-privilege-set";
// when that does not already show a writable folder with an ETag (and the
// write test is on): 1 PUT "ZarvikTest", 2 HEAD of it, 3 DELETE it,
// 4 MKCOL "ZarvikTestDirectory", 5 DELETE it.
//
// Main thread only: responses are judged when they reach the main thread.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Sync/Http/URLRequest.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zk {

class URLSessionTask;
class ZKServerAccount;
class ZKWebDAVTester;

class ZKWebDAVTesterDelegate {
public:
    virtual void webDavTesterCompleted(ZKWebDAVTester& tester, const std::optional<Error>& error) = 0;

protected:
    ~ZKWebDAVTesterDelegate() = default;
};

class ZKWebDAVTester : public Object {
public:
    explicit ZKWebDAVTester(const Ref<ZKServerAccount>& account);
    ~ZKWebDAVTester() override;

    void setDelegate(ZKWebDAVTesterDelegate* delegate) { delegate_ = delegate; }
    // Or a block, for callers that are not objects.
    void setCompletion(std::function<void(ZKWebDAVTester&, const std::optional<Error>&)> completion)
    {
        completion_ = std::move(completion);
    }
    bool shouldTestWritability() const { return shouldTestWritability_; }
    void setShouldTestWritability(bool flag) { shouldTestWritability_ = flag; }
    const std::optional<std::string>& resultURL() const { return resultURL_; }
    void setResultURL(std::optional<std::string> url) { resultURL_ = std::move(url); }
    Ref<ZKServerAccount> account() const { return account_.lock(); }
    int requestType() const { return requestType_; }

    void beginTesting();
    void cancel();

    static std::optional<std::string> errorStringForHTTPStatusCode(long status);
    static std::string errorStringForHTTPURLResponse(const HTTPURLResponse& response);

private:
    struct RedirectNote;
    void send(int step);
    void requestCompleted(int step, const std::optional<HTTPURLResponse>& response, const Data& body,
                          const std::optional<Error>& error);
    bool readPropfindAnswer(const Data& body);
    void applyRedirects();
    void end(const std::optional<Error>& error);

    Weak<ZKServerAccount> account_;
    std::optional<std::string> resultURL_;
    ZKWebDAVTesterDelegate* delegate_ = nullptr;
    std::function<void(ZKWebDAVTester&, const std::optional<Error>&)> completion_;
    bool shouldTestWritability_ = false;
    bool requestSuccess_ = false;
    bool headContainsETag_ = false;
    int requestType_ = 0;
    std::shared_ptr<RedirectNote> redirects_;
    std::shared_ptr<URLSessionTask> sessionTask_;
};

} // namespace zk
