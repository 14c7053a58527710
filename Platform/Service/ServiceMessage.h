#pragma once
// The messages between an application and a service process over their
// socket: each is a property-list value in binary form behind its length
// (four bytes, most significant first). A message longer than
// kMaximumServiceMessageSize is refused on both sides.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <optional>

namespace zk {

inline constexpr const char* ServiceErrorDomain = "ServiceErrorDomain";
enum ServiceErrorCode : long {
    ServiceLaunchError = 1,      // the program could not be started
    ServiceInterruptedError = 2, // the service ended before it answered
    ServiceTimeoutError = 3,     // no answer within the time limit
    ServiceProtocolError = 4,    // a message that cannot be read
};

inline constexpr size_t kMaximumServiceMessageSize = size_t(16) << 20;

// Writes the whole message, retrying on interruption.
bool writeServiceMessage(int fd, const Value& message, Error* error);

// Collects bytes from the socket and answers each complete message.
class ServiceMessageReader {
public:
    // Appends what was read; false when the bytes announce a message that is
    // too long.
    bool append(const char* bytes, size_t count);
    // The next complete message, or none (with *error set when the message
    // does not decode).
    std::optional<Value> next(Error* error);

private:
    Data buffer_;
};

} // namespace zk
