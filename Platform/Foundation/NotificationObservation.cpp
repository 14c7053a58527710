#include "Platform/Foundation/NotificationObservation.h"

#include <utility>

namespace zk {

NotificationObservation::NotificationObservation(NotificationCenter& center, std::string name, const Object* object,
                                                 NotificationCenter::Callback callback)
    : center_(&center), token_(center.addObserver(std::move(name), object, std::move(callback)))
{
}

NotificationObservation::NotificationObservation(NotificationObservation&& other) noexcept
    : center_(std::exchange(other.center_, nullptr)), token_(std::exchange(other.token_, 0))
{
}

NotificationObservation& NotificationObservation::operator=(NotificationObservation&& other) noexcept
{
    if (this != &other) {
        reset();
        center_ = std::exchange(other.center_, nullptr);
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

void NotificationObservation::reset()
{
    if (center_ && token_)
        center_->removeObserver(token_);
    center_ = nullptr;
    token_ = 0;
}

} // namespace zk
