#pragma once
// The script class Color (a proxy over a native colour) and the ColorSpace
// enumeration of its colour spaces.

#include "Ravlet/API/Enumeration.h"
#include "Ravlet/API/VAColor.h"

namespace zk::Ravlet {

RVL_ENUMERATION(ColorSpace_GeneratedWrapper)

class ColorConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(ColorConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class Color : public ProxyObject<VAColor> {
    RVL_SCRIPT_CLASS(Color)
public:
    using ProxyObject::ProxyObject;
};

ClassMembers colorConstructorMembers();
ClassMembers colorMembers();
ClassMembers colorSpaceConstructorMembers();
ClassMembers colorSpaceMembers();

} // namespace zk::Ravlet
