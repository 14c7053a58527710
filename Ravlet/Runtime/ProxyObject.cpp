#include "Ravlet/Runtime/ProxyObject.h"

#include "Ravlet/Runtime/Pointer.h"
#include "Ravlet/Runtime/ResultObject.h"
#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

const ScriptClass& ProxyObjectBase::classInfo()
{
    static const ScriptClass info{"ProxyObjectBase", &Ravlet::Object::classInfo(), nullptr};
    return info;
}

const ScriptClass& AnonymousProxy::classInfo()
{
    static const ScriptClass info{
        "AnonymousProxy", &ProxyObjectBase::classInfo(), nullptr, nullptr, nullptr,
        [](const Ref<zk::Object>& t, Runtime& r, JSObjectRef o) -> Ref<Ravlet::Object> {
            return zk::make<AnonymousProxy>(t, r, o);
        }};
    return info;
}

NativeValue ProxyObjectBase::toObject() const
{
    Ref<zk::Object> target = targetObject();
    if (!target)
        ZK_FATAL(std::string("Asked for represented object of ") + scriptClass().name + " " + referenceText(this) +
                 " after being invalidated");
    return NativeValue(target);
}

Ref<ResultValue> ProxyObjectBase::toResultValue()
{
    return zk::make<ResultObject>(toObject().objectValue());
}

void ProxyObjectBase::invalidate()
{
    dropTarget();
    Ravlet::Object::invalidate();
}

std::string ProxyObjectBase::debugDescription() const
{
    Ref<zk::Object> target = targetObject();
    if (!target)
        return "<Proxy -- INVALID>";
    return "<Proxy for " + referenceText(target.get()) + ">";
}

} // namespace zk::Ravlet
