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
    ++generation_;
    for (const auto& task : running_)
        task->cancel();
    running_.clear();
}

void VCDSynchingCalendar::send(URLRequest request, URLSessionHandlers::Completion completion)
{
    request.timeoutInterval = timeoutInterval_;
    Weak<VCDSynchingCalendar> weak(this);
    auto holder = std::make_shared<std::shared_ptr<URLSessionTask>>();
    URLSessionHandlers handlers;
    handlers.completion = [weak, generation = generation_, holder, completion = std::move(completion)](
                              const Data& body, const std::optional<HTTPURLResponse>& response,
                              const std::optional<Error>& error) {
        Ref<VCDSynchingCalendar> self = weak.lock();
        if (!self || self->generation_ != generation)
            return;
        std::erase(self->running_, *holder);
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
