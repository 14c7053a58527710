#pragma once
// The script value classes Point and Size: each script object is itself the
// native object and holds one geometry value. Values are copied at every
// boundary: members answer new objects, and only the coordinate setters
// change an existing one.

#include "Ravlet/API/Geometry.h"
#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

class PointConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(PointConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class Point : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Point)
public:
    using DirectObject::DirectObject;
    // A new instance holding the value.
    static Ref<Point> make(Runtime& runtime, PointValue value);
    // "(1.0, 2.5)"
    std::optional<std::string> scriptDescription() const override;

    PointValue value;
};

class SizeConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(SizeConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class Size : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Size)
public:
    using DirectObject::DirectObject;
    static Ref<Size> make(Runtime& runtime, SizeValue value);
    std::optional<std::string> scriptDescription() const override;

    SizeValue value;
};

// The member tables, in registration order.
ClassMembers pointConstructorMembers();
ClassMembers pointMembers();
ClassMembers sizeConstructorMembers();
ClassMembers sizeMembers();

} // namespace zk::Ravlet
