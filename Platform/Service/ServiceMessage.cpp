#include "Platform/Service/ServiceMessage.h"

#include "Platform/Foundation/PropertyList.h"

#include <cerrno>
#include <unistd.h>

namespace zk {

bool writeServiceMessage(int fd, const Value& message, Error* error)
{
    std::optional<Data> body = propertyListData(message, PropertyListFormat::Binary, error);
    if (!body)
        return false;
    if (body->size() > kMaximumServiceMessageSize)
        return fail(error, ServiceErrorDomain, ServiceProtocolError, "The message is too long to be sent.");
    Data frame(4);
    uint32_t size = uint32_t(body->size());
    for (int i = 0; i < 4; ++i)
        frame[size_t(i)] = uint8_t(size >> (24 - 8 * i));
    frame.insert(frame.end(), body->begin(), body->end());
    size_t written = 0;
    while (written < frame.size()) {
        ssize_t result = ::write(fd, frame.data() + written, frame.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return fail(error, ServiceErrorDomain, ServiceInterruptedError, "The connection to the service was closed.");
        written += size_t(result);
    }
    return true;
}

bool ServiceMessageReader::append(const char* bytes, size_t count)
{
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    if (buffer_.size() < 4)
        return true;
    size_t size = (size_t(buffer_[0]) << 24) | (size_t(buffer_[1]) << 16) | (size_t(buffer_[2]) << 8) | buffer_[3];
    return size <= kMaximumServiceMessageSize;
}

std::optional<Value> ServiceMessageReader::next(Error* error)
{
    if (buffer_.size() < 4)
        return std::nullopt;
    size_t size = (size_t(buffer_[0]) << 24) | (size_t(buffer_[1]) << 16) | (size_t(buffer_[2]) << 8) | buffer_[3];
    if (buffer_.size() < 4 + size)
        return std::nullopt;
    Data body(buffer_.begin() + 4, buffer_.begin() + 4 + long(size));
    buffer_.erase(buffer_.begin(), buffer_.begin() + 4 + long(size));
    std::optional<Value> message = propertyListFromData(body, nullptr);
    if (!message)
        fail(error, ServiceErrorDomain, ServiceProtocolError, "A message from the other side cannot be read.");
    return message;
}

} // namespace zk
