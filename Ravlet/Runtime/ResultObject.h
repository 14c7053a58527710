#pragma once
// What the outermost evaluation hands back for a proxy: its native object,
// held strongly, so that the result stays usable after the proxies made
// during the call have been invalidated. It answers every question without
// the engine: an object of no other kind, false as a Boolean and NaN as a
// number.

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
    bool toBool() const override { return false; }
    double toNumber() const override;
    // The target's own description: a result value's, otherwise its class
    // and address.
    std::string toString() const override;
    NativeValue toObject() const override { return NativeValue(target_); }
    // A target that is itself a result value gives its property list; any
    // other native object gives none.
    NativeValue toPropertyList() const override;
    // "<ResultObject for 0x...>".
    std::string description() const override;

private:
    Ref<zk::Object> target_;
};

} // namespace zk::Ravlet
