// Script Proxy objects whose traps are native closures.
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

namespace zk::Ravlet {

Ref<Ravlet::Object> Runtime::constructProxy(const std::vector<Ref<Value>>& arguments)
{
    return construct(jsProxyConstructor(), arguments, [] { return "constructing Proxy"; });
}

Function::Action Runtime::proxySetTrap(ProxySetTrap onSet)
{
    return [onSet = std::move(onSet)](Runtime& runtime, const std::vector<Ref<Value>>& arguments)
               -> std::optional<NativeValue> {
        // target, key, value, receiver
        if (arguments.size() != 4)
            throw runtime.error(ErrorKind::generic, "Expected four arguments, but got " + std::to_string(arguments.size()));
        auto target = dynamicRefCast<Ravlet::Object>(arguments[0]);
        if (!target)
            throw runtime.error(ErrorKind::generic, "Expected object for first argument");
        return NativeValue(onSet(runtime, *target, arguments[1], arguments[2]));
    };
}

Function::Action Runtime::proxyDeletePropertyTrap(ProxyDeletePropertyTrap onDeleteProperty)
{
    return [onDeleteProperty = std::move(onDeleteProperty)](Runtime& runtime, const std::vector<Ref<Value>>& arguments)
               -> std::optional<NativeValue> {
        // target, key
        if (arguments.size() != 2)
            throw runtime.error(ErrorKind::generic, "Expected two arguments, but got " + std::to_string(arguments.size()));
        auto target = dynamicRefCast<Ravlet::Object>(arguments[0]);
        if (!target)
            throw runtime.error(ErrorKind::generic, "Expected object for first argument");
        return NativeValue(onDeleteProperty(runtime, *target, arguments[1]));
    };
}

Ref<Ravlet::Object> Runtime::makeProxy(const Ravlet::Object& target, ProxySetTrap onSet,
                                       ProxyDeletePropertyTrap onDeleteProperty)
{
    Ref<Ravlet::Object> handler = makeInstance(DirectObject::classInfo());
    auto addTrap = [&](const char* name, Function::Action action) {
        Ref<Function> trap = makeFunction(std::move(action));
        // Native functions live only while native code holds them; a trap
        // must live as long as its proxy, so the object map keeps it until
        // the runtime closes.
        objectMap_->registerDirectObject(*trap);
        handler->set(name, *trap);
    };
    if (onSet)
        addTrap("set", proxySetTrap(std::move(onSet)));
    if (onDeleteProperty)
        addTrap("deleteProperty", proxyDeletePropertyTrap(std::move(onDeleteProperty)));
    return constructProxy({Ref<Value>(const_cast<Ravlet::Object*>(&target)), Ref<Value>(handler)});
}

} // namespace zk::Ravlet
