#pragma once
// Native enumerations shown to scripts as named, shared case objects.
//
// Each enumeration has a case class (an EnumValueObject subclass) and a
// constructor class (an EnumValueConstructor subclass) that scripts see under
// the enumeration's name, with one read-only class property per case and
// "all". A runtime makes at most one case object per value, on demand, so
// scripts compare cases by identity.

#include "Ravlet/Runtime/Runtime.h"

#include <map>
#include <string>
#include <vector>

namespace zk::Ravlet {

// The cases of one enumeration, in the order of "all".
struct EnumCases {
    struct Case {
        int64_t value;
        const char* name;
    };
    std::vector<Case> cases;
    const char* nameOf(int64_t value) const;
};

class EnumValueObject : public DirectObject, public AlwaysValid {
public:
    using DirectObject::DirectObject;
    virtual const EnumCases& enumCases() const = 0;
    // The case's name, "Directory".
    std::optional<std::string> scriptDescription() const override;

    int64_t value = 0;
};

class EnumValueConstructor : public ConstructorObject {
public:
    using ConstructorObject::ConstructorObject;
    // The case object for the value, made once per runtime.
    Ref<EnumValueObject> lookupCase(Runtime& runtime, const ScriptClass& caseClass, int64_t value);

private:
    std::map<int64_t, Ref<EnumValueObject>> cases_;
};

// The script value of an enumeration value: its case object, or undefined
// when the runtime has no constructor for the enumeration.
JSValueRef enumerationValue(Runtime& runtime, JSContextRef context, const ScriptClass& caseClass, int64_t value);

// The value of a case object; undefined and null fail with the non-null
// message, anything else with "Cannot convert value to <case class>".
int64_t enumerationArgument(Runtime& runtime, JSContextRef context, JSValueRef value, const ScriptClass& caseClass,
                            const ErrorContext& errorContext);

// The constructor's table: one property per case, then "all".
ClassMembers enumerationConstructorMembers(const char* key, const ScriptClass& constructorClass,
                                           const ScriptClass& caseClass, const EnumCases& cases);

} // namespace zk::Ravlet

// Declares the case class CaseClass and constructor class CaseClass##Constructor.
#define RVL_ENUMERATION(CaseClass)                                                                          \
    class CaseClass##Constructor : public ::zk::Ravlet::EnumValueConstructor {                              \
        RVL_SCRIPT_CLASS(CaseClass##Constructor)                                                            \
    public:                                                                                                 \
        using EnumValueConstructor::EnumValueConstructor;                                                   \
    };                                                                                                      \
    class CaseClass : public ::zk::Ravlet::EnumValueObject {                                                \
        RVL_SCRIPT_CLASS(CaseClass)                                                                         \
    public:                                                                                                 \
        using EnumValueObject::EnumValueObject;                                                             \
        static const ::zk::Ravlet::EnumCases& cases();                                                      \
        const ::zk::Ravlet::EnumCases& enumCases() const override { return cases(); }                       \
    };

#define RVL_DEFINE_ENUMERATION(CaseClass, Export)                                                           \
    RVL_DEFINE_SCRIPT_CLASS(CaseClass##Constructor, ::zk::Ravlet::ConstructorObject, nullptr)                \
    RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(CaseClass, ::zk::Ravlet::DirectObject, Export,                  \
                                             CaseClass##Constructor)
