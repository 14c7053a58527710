#include "Sync/WebDAV/ZKHTTPStateMachine.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/Http/URLSession.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"

namespace zk {

const Ref<ZKHTTPState>& ZKHTTPState::pause()
{
    static const Ref<ZKHTTPState> paused = make<ZKHTTPState>("<paused>");
    return paused;
}

void ZKHTTPState::invalidate()
{
    setupRequest_ = nullptr;
    success_ = nullptr;
    failure_ = nullptr;
    redirect_ = nullptr;
    transitions_.clear();
}

ZKHTTPStateMachine::ZKHTTPStateMachine(std::string rootURL, ZKHTTPStateMachineDelegate* delegate)
    : rootURL_(std::move(rootURL)), delegate_(delegate)
{
}

ZKHTTPStateMachine::~ZKHTTPStateMachine()
{
    if (dataTask_)
        dataTask_->cancel();
}

Ref<ZKHTTPState> ZKHTTPStateMachine::addStateWithName(std::string name)
{
    auto state = make<ZKHTTPState>(std::move(name));
    states_.push_back(state);
    return state;
}

Error ZKHTTPFailureError(long status, const std::optional<Error>& transport)
{
    // A transport failure keeps its own description (timed out, refused)
    // so that the user sees what went wrong.
    std::string text = status == 0 && transport ? transport->localizedDescription : localizedStringForStatusCode(status);
    Error failure(ZKHTTPErrorDomain, status, std::move(text));
    if (transport) {
        failure.userInfo["NSUnderlyingErrorDomain"] = transport->domain;
        failure.userInfo["NSUnderlyingErrorCode"] = std::to_string(transport->code);
    }
    return failure;
}

double ZKHTTPRequestTimeout()
{
    double timeout = UserDefaults::standardUserDefaults().doubleForKey("ZKHTTPRequestTimeout");
    return timeout > 0 ? timeout : 60;
}

void ZKHTTPStateMachine::start()
{
    Ref<ZKHTTPStateMachine> keepAlive(this);
    const Ref<ZKHTTPState>& state = currentState_;
    URLRequest request;
    if (state->relativePath_) {
        auto url = resolveURL(rootURL_, *state->relativePath_);
        request.url = url.value_or(rootURL_);
    } else
        request.url = rootURL_;
    if (state->httpMethod_)
        request.httpMethod = *state->httpMethod_;
    request.timeoutInterval = ZKHTTPRequestTimeout();
    if (state->setupRequest_ && !state->setupRequest_(request)) {
        if (delegate_)
            delegate_->httpStateMachineCompleted(*this);
        return;
    }
    responseETag_.reset();
    responseData_.reset();
    responseStatus_ = 0;
    redirectHandling_ = false;
    if (UserDefaults::standardUserDefaults().objectForKey("ZKHTTPStateMachineLogLevel").integerValue() > 0)
        logInfo("HTTP: sending request for state=" + state->name());
    auto manager = ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(account_);
    Weak<ZKHTTPStateMachine> weakSelf(this);
    dataTask_ = manager->fetchData(std::move(request), [weakSelf](const Data& body,
                                                                  const std::optional<HTTPURLResponse>& response,
                                                                  const std::optional<Error>& error) {
        if (auto self = weakSelf.lock())
            self->handleResponse(body, response, error);
    });
}

void ZKHTTPStateMachine::cancel()
{
    redirectHandling_ = true;
    if (dataTask_)
        dataTask_->cancel();
}

void ZKHTTPStateMachine::invalidate()
{
    for (auto& state : states_)
        state->invalidate();
}

void ZKHTTPStateMachine::handleResponse(const Data& body, const std::optional<HTTPURLResponse>& response,
                                        std::optional<Error> error)
{
    Ref<ZKHTTPStateMachine> keepAlive(this);
    dataTask_.reset();
    responseETag_ = response ? response->valueForHeader("Etag") : std::nullopt;
    responseData_ = body;
    long status = response ? response->statusCode : 0;
    responseStatus_ = status;
    long key = status == 409 ? 404 : status;

    Ref<ZKHTTPState> state = currentState_;
    ZKHTTPState::Transition block;
    if (redirectHandling_)
        block = state->redirect_;
    else if (auto found = state->transitions_.find(key); found != state->transitions_.end())
        block = found->second;
    else if (status >= 200 && status <= 299)
        block = state->success_;
    else {
        block = state->failure_;
        if (!block) {
            error = ZKHTTPFailureError(status, error);
        }
    }
    Ref<ZKHTTPState> next = block ? block() : Ref<ZKHTTPState>();
    if (next) {
        if (next.get() == ZKHTTPState::pause().get())
            return;
        currentState_ = next;
        start();
        return;
    }
    if (!delegate_)
        return;
    if (error && !(error->domain == ZKURLErrorDomain && error->code == ZKURLErrorCancelled))
        delegate_->httpStateMachineFailedWithError(*this, *error);
    else
        delegate_->httpStateMachineCompleted(*this);
}

} // namespace zk
