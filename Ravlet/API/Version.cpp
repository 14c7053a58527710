#include "Ravlet/API/Version.h"

#include "Ravlet/API/Binding.h"

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(VersionNumberConstructor, ConstructorObject, nullptr)
RVL_DEFINE_PROXY_CLASS_WITH_CONSTRUCTOR(VersionNumberProxy, VFVersionNumber, "Version", VersionNumberConstructor)

namespace {

const ScriptClass& versionClass() { return VersionNumberProxy::classInfo(); }

ClassMembers::Call comparison(const char* member, bool (VFVersionNumber::*compare)(const VFVersionNumber&) const)
{
    return [member, compare](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
        Ref<VFVersionNumber> other = target<VFVersionNumber>(r, c, argument(a, 0, c), versionClass(),
                                                             argumentContext(r, versionClass(), member, "version", 0));
        return result(c, (targetOf<VFVersionNumber>(receiver).*compare)(*other));
    };
}

} // namespace

ClassMembers versionConstructorMembers()
{
    return Table("VersionNumberConstructor", VersionNumberConstructor::classInfo())
        .function("constructInstance", {{"versionString", valueType("String")}}, classType(versionClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      std::string text =
                          string(r, c, argument(a, 0, c), constructorContext(r, versionClass(), "versionString", 0));
                      Ref<VFVersionNumber> version = VFVersionNumber::withVersionString(text);
                      if (!version)
                          throw r.error(Runtime::ErrorKind::generic,
                                        "The string \"" + text + "\" is not a valid version string.");
                      return result(r, c, NativeValue(Ref<zk::Object>(version)));
                  })
        .build();
}

ClassMembers versionMembers()
{
    return Table("VFVersionNumber", versionClass())
        .property("versionString", valueType("String"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      VFVersionNumber& v = targetOf<VFVersionNumber>(receiver);
                      ensureValidTarget(r, &v, versionClass(), "versionString");
                      return result(c, v.cleanVersionString());
                  })
        .function("equals", {{"version", classType(versionClass())}}, valueType("Boolean"),
                  comparison("equals", &VFVersionNumber::isEqual))
        .function("atLeast", {{"version", classType(versionClass())}}, valueType("Boolean"),
                  comparison("atLeast", &VFVersionNumber::isAtLeast))
        .function("isAfter", {{"version", classType(versionClass())}}, valueType("Boolean"),
                  comparison("isAfter", &VFVersionNumber::isAfter))
        .function("isBefore", {{"version", classType(versionClass())}}, valueType("Boolean"),
                  comparison("isBefore", &VFVersionNumber::isBefore))
        .build();
}

} // namespace zk::Ravlet
