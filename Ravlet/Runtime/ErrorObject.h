#pragma once
// Native faces of script Error objects.

#include "Ravlet/Runtime/ErrorResultValue.h"
#include "Ravlet/Runtime/Object.h"
#include "Ravlet/Runtime/Validatable.h"

namespace zk::Ravlet {

// Any script object that is an instance of the global Error.
class ErrorObject : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(ErrorObject)
public:
    ErrorObject(Runtime& runtime, JSObjectRef object) : DirectObject(runtime, object) {}

    // The "message" property's text; none when reading it throws.
    std::optional<std::string> message() const;
    // From the "sourceURL" and "line" properties; none when either is unusable.
    std::optional<SourceLocation> sourceLocation() const;
};

// An error object that computed its description once, when it was made, so
// that it can be described after the engine can no longer be entered.
class CachedDescriptionErrorObject : public ErrorObject {
    RVL_SCRIPT_CLASS(CachedDescriptionErrorObject)
public:
    CachedDescriptionErrorObject(Runtime& runtime, JSObjectRef object);
    std::string makeDescription() const override;

private:
    std::optional<std::string> cachedDescription_;
};

} // namespace zk::Ravlet
