#pragma once
// What the outermost evaluation hands back for a proxy: its native object,
// held strongly, so that the result stays usable after the proxies made
// during the call have been invalidated. It needs no engine.

#include "Ravlet/Runtime/Value.h"

namespace zk::Ravlet {

class ResultObject : public ResultValue {
public:
    explicit ResultObject(Ref<zk::Object> target);

    const Ref<zk::Object>& target() const { return target_; }

    bool isUndefined() const override { return false; }
    bool isNull() const override { return false; }
    bool isBool() const override { return false; }
    bool isNumber() const override { return false; }
    bool isString() const override { return false; }
    bool isObject() const override { return true; }
    bool isArray() const override { return false; }
    bool isDate() const override { return false; }
    // An object is truthy and no number (NaN), as in scripts.
    bool toBool() const override { return true; }
    double toNumber() const override;
    std::string toString() const override { return description(); }
    NativeValue toObject() const override { return NativeValue(target_); }
    // A property list holds no native objects.
    NativeValue toPropertyList() const override { return NativeValue(); }
    // "<ResultObject for 0x...>".
    std::string description() const override;

private:
    Ref<zk::Object> target_;
};

} // namespace zk::Ravlet
