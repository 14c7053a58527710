#pragma once
// A chain of HTTP requests in which the answer to one decides the next.
// Each step is a ZKHTTPState naming its method and path, which may prepare
// the request and holds small blocks that look at the answer and return
// the state to run next. The machine sends one request at a time through
// the server account's session, takes the answer on the main thread, and
// goes on until a block returns no state; then it tells its delegate once.
//
// The machine owns its states, the states own their blocks, and the blocks
// usually own the states they lead to: `invalidate` breaks those cycles and
// must be called when the machine is done.
//
// Each request fails as timed out after the seconds of the user default
// "ZKHTTPRequestTimeout" (60 when unset) without progress.
//
// Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Sync/Http/URLRequest.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class URLSessionTask;
class ZKServerAccount;
class ZKHTTPStateMachine;

class ZKHTTPState : public Object {
public:
    using Transition = std::function<Ref<ZKHTTPState>()>;

    explicit ZKHTTPState(std::string name) : name_(std::move(name)) {}
    ~ZKHTTPState() override { invalidate(); }

    // The shared state a block returns to leave the machine idle without
    // finishing; never sent.
    static const Ref<ZKHTTPState>& pause();

    const std::string& name() const { return name_; }
    const std::optional<std::string>& httpMethod() const { return httpMethod_; }
    void setHttpMethod(std::optional<std::string> method) { httpMethod_ = std::move(method); }
    const std::optional<std::string>& relativePath() const { return relativePath_; }
    void setRelativePath(std::optional<std::string> path) { relativePath_ = std::move(path); }
    // Fills in headers, body or URL; false stops the machine without a
    // request.
    void setSetupRequest(std::function<bool(URLRequest&)> block) { setupRequest_ = std::move(block); }
    void setSuccess(Transition block) { success_ = std::move(block); }
    void setFailure(Transition block) { failure_ = std::move(block); }
    // Runs, in place of every other block, for the answer to a request that
    // was cancelled.
    void setRedirect(Transition block) { redirect_ = std::move(block); }
    // A later block for the same status replaces the earlier.
    void onStatus(long status, Transition block) { transitions_[status] = std::move(block); }
    const std::map<long, Transition>& transitions() const { return transitions_; }

    void invalidate();

private:
    friend class ZKHTTPStateMachine;
    std::string name_;
    std::optional<std::string> httpMethod_;
    std::optional<std::string> relativePath_;
    std::function<bool(URLRequest&)> setupRequest_;
    Transition success_, failure_, redirect_;
    std::map<long, Transition> transitions_;
};

class ZKHTTPStateMachineDelegate {
public:
    // The chain ended without error, a setup block stopped it, or it was
    // cancelled.
    virtual void httpStateMachineCompleted(ZKHTTPStateMachine& machine) = 0;
    virtual void httpStateMachineFailedWithError(ZKHTTPStateMachine& machine, const Error& error) = 0;

protected:
    ~ZKHTTPStateMachineDelegate() = default;
};

inline constexpr const char* ZKHTTPErrorDomain = "org.w3.http";
// The error of a request that failed: the HTTP status, or 0 with the
// transport error's description and the transport error as underlying.
Error ZKHTTPFailureError(long status, const std::optional<Error>& transport);
// Seconds without progress before a request to a repository fails as timed
// out: the setting "ZKHTTPRequestTimeout", 60 when unset.
double ZKHTTPRequestTimeout();

class ZKHTTPStateMachine : public Object {
public:
    ZKHTTPStateMachine(std::string rootURL, ZKHTTPStateMachineDelegate* delegate);
    ~ZKHTTPStateMachine() override;

    Ref<ZKHTTPState> addStateWithName(std::string name);
    void setCurrentState(Ref<ZKHTTPState> state) { currentState_ = std::move(state); }
    const Ref<ZKHTTPState>& currentState() const { return currentState_; }
    const std::string& rootURL() const { return rootURL_; }
    void setRootURL(std::string url) { rootURL_ = std::move(url); }
    const Ref<ZKServerAccount>& account() const { return account_; }
    void setAccount(Ref<ZKServerAccount> account) { account_ = std::move(account); }
    void setDelegate(ZKHTTPStateMachineDelegate* delegate) { delegate_ = delegate; }

    // The answer to the request that was just completed.
    const std::optional<std::string>& responseETag() const { return responseETag_; }
    const std::optional<Data>& responseData() const { return responseData_; }
    long responseStatus() const { return responseStatus_; }
    bool redirectHandling() const { return redirectHandling_; }
    const std::shared_ptr<URLSessionTask>& dataTask() const { return dataTask_; }

    void start();
    void cancel();
    void invalidate();

private:
    void handleResponse(const Data& body, const std::optional<HTTPURLResponse>& response,
                        std::optional<Error> error);

    std::string rootURL_;
    ZKHTTPStateMachineDelegate* delegate_;
    Ref<ZKHTTPState> currentState_;
    std::vector<Ref<ZKHTTPState>> states_;
    bool redirectHandling_ = false;
    std::optional<std::string> responseETag_;
    std::optional<Data> responseData_;
    long responseStatus_ = 0;
    Ref<ZKServerAccount> account_;
    std::shared_ptr<URLSessionTask> dataTask_;
};

} // namespace zk
