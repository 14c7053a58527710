#pragma once
// The script value class Rect: each script object is itself the native
// object and holds one rectangle, stored exactly as given. Members answer new
// objects; only the six setters change an existing rectangle.

#include "Ravlet/API/Geometry.h"
#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

class RectConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(RectConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class Rect : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Rect)
public:
    using DirectObject::DirectObject;
    static Ref<Rect> make(Runtime& runtime, RectValue value);
    // "(0.0, 0.0, 10.0, 5.0)": origin and size as stored.
    std::optional<std::string> scriptDescription() const override;

    RectValue value;
};

ClassMembers rectConstructorMembers();
ClassMembers rectMembers();

} // namespace zk::Ravlet
