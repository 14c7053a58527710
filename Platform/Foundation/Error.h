#pragma once
// The error of an operation that can fail: a domain, a code, a message for
// the user and further details. Operations return a success flag and fill an
// Error* when the caller passes one.

#include <map>
#include <string>

namespace zk {

struct Error {
    std::string domain;
    long code = 0;
    std::string localizedDescription;
    std::map<std::string, std::string> userInfo;

    Error() = default;
    Error(std::string d, long c, std::string message = {})
        : domain(std::move(d)), code(c), localizedDescription(std::move(message)) {}

    bool isSet() const { return !domain.empty(); }
    std::string description() const;
};

// Fills *error when the caller asked for it, and answers false so that a
// failing operation can `return fail(error, ...)`.
bool fail(Error* error, std::string domain, long code, std::string message);

} // namespace zk
