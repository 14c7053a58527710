#pragma once
// The script value class Data: a read-only run of bytes. The script object
// is itself the native value; scripts make one from text or Base64 and get
// others from downloads and file wrappers. Bytes that native code hands to
// scripts become a new Data object at each conversion.

#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

class DataConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(DataConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class DataWrapper : public DirectObject, public AlwaysValid, public WrappedNativeValueType {
    RVL_SCRIPT_CLASS(DataWrapper)
public:
    using DirectObject::DirectObject;
    static Ref<DataWrapper> make(Runtime& runtime, zk::Data value);

    // The bytes, so that a Data given where any object is wanted arrives as
    // bytes.
    NativeValue toObject() const override { return NativeValue(value); }
    NativeValue wrappedValue() const override { return NativeValue(value); }
    void setWrappedValue(const NativeValue& v) override { value = v.dataValue(); }

    zk::Data value;
};

ClassMembers dataConstructorMembers();
ClassMembers dataMembers();

} // namespace zk::Ravlet
