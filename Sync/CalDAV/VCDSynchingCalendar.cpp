#include "Sync/CalDAV/VCDSynchingCalendar.h"

#include <algorithm>

namespace zk {

VCDSynchingCalendar::VCDSynchingCalendar()
{
    URLSessionConfiguration configuration;
    // Asked when each request is made, so the delegate's current password
    // answers the challenge.
    configuration.credentialProvider = [this]() -> std::optional<URLCredential> {
        return delegate_ ? delegate_->credentialForChallenge(*this) : std::nullopt;
    };
    session_ = std::make_unique<URLSession>(std::move(configuration));
}

VCDSynchingCalendar::~VCDSynchingCalendar()
{
    for (const auto& task : running_)
        task->cancel();
}

void VCDSynchingCalendar::cancel()
{
    completions_.clear();
    for (const auto& task : running_)
        task->cancel();
    running_.clear();
}

void VCDSynchingCalendar::send(URLRequest request, URLSessionHandlers::Completion completion)
{
    request.timeoutInterval = timeoutInterval_;
    // The session's worker holds only a weak reference and the request's
    // number: the completion itself (which may hold the calendar) stays
    // here, so the calendar is never released on the worker's thread.
    const uint64_t number = ++lastRequest_;
    completions_.emplace(number, std::move(completion));
    Weak<VCDSynchingCalendar> weak(this);
    auto holder = std::make_shared<std::shared_ptr<URLSessionTask>>();
    URLSessionHandlers handlers;
    handlers.completion = [weak, number, holder](const Data& body, const std::optional<HTTPURLResponse>& response,
                                                 const std::optional<Error>& error) {
        Ref<VCDSynchingCalendar> self = weak.lock();
        if (!self)
            return;
        std::erase(self->running_, *holder);
        auto found = self->completions_.find(number);
        if (found == self->completions_.end())
            return;
        URLSessionHandlers::Completion completion = std::move(found->second);
        self->completions_.erase(found);
        completion(body, response, error);
    };
    *holder = session_->dataTask(std::move(request), std::move(handlers));
    running_.push_back(*holder);
}

Error VCDSynchingCalendar::statusError(long status)
{
    return Error(VCDDavConnectionErrorDomain, status, localizedStringForStatusCode(status));
}

} // namespace zk
