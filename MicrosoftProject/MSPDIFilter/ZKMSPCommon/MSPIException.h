#pragma once
// The failures of the MSPDI import. A named exception stops a conversion for
// a reason the user can act on (a file that is not MSPDI, a missing input);
// internal-consistency failures (checks of the input and of the mappers'
// own results) are std::logic_error with a fixed message. The driver and
// the service catch both at their top and report them.

#include <stdexcept>
#include <string>

namespace zk {

class MSPINamedException : public std::runtime_error {
public:
    MSPINamedException(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name))
    {
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

[[noreturn]] inline void mspiFailure(const std::string& message) { throw std::logic_error(message); }

inline void mspiAssert(bool condition, const std::string& message)
{
    if (!condition)
        mspiFailure(message);
}

} // namespace zk
