#pragma once
// The script class Version: a proxy over an immutable version number, made
// from text by its constructor and compared by four functions.

#include "Ravlet/API/VFVersionNumber.h"
#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

class VersionNumberConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(VersionNumberConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class VersionNumberProxy : public ProxyObject<VFVersionNumber> {
    RVL_SCRIPT_CLASS(VersionNumberProxy)
public:
    using ProxyObject::ProxyObject;
};

ClassMembers versionConstructorMembers();
ClassMembers versionMembers();

} // namespace zk::Ravlet
