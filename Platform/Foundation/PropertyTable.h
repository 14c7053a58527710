#pragma once
// The per-class table behind dynamic key-value access: each property's name,
// getter and setter (over Value), and the keys each key depends on.
//
// A class builds its table once, on first use, starting from its base class's
// table, and answers it from propertyTable():
//
//   class Task : public VFObject {
//       ZK_DECLARE_PROPERTY_TABLE()
//   public: ...
//   };
//
//   const PropertyTable& Task::classPropertyTable()
//   {
//       static const PropertyTable table =
//           PropertyTable::Builder<Task>("Task", &VFObject::classPropertyTable())
//               .property("title", &Task::title, &Task::setTitle)
//               .readOnly("hasNote", &Task::hasNote)
//               .keyPathsForValuesAffecting("hasNote", {"notes"})
//               .build();
//       return table;
//   }
//
// Getters and setters may be member functions (their types convert to and
// from Value: bool, integers, enumerations, floating point, std::string,
// SystemDate, Data, arrays, dictionaries, Ref<T>, Value) or callables taking
// (const T&) and (T&, const Value&). A setter of an arithmetic type given a
// null value calls setNilValueForKey instead.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zk {

class VFObject;

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Element = T; };
template <class F> struct SetterArgument;
template <class C, class A> struct SetterArgument<void (C::*)(A)> { using Type = std::remove_cvref_t<A>; };
} // namespace detail

template <class X>
Value toValue(X&& x)
{
    using D = std::remove_cvref_t<X>;
    if constexpr (std::is_same_v<D, Value> || std::is_same_v<D, bool>)
        return Value(std::forward<X>(x));
    else if constexpr (std::is_enum_v<D>)
        return Value(static_cast<long long>(x));
    else if constexpr (std::is_integral_v<D>)
        return Value(static_cast<long long>(x));
    else if constexpr (std::is_floating_point_v<D>)
        return Value(static_cast<double>(x));
    else if constexpr (detail::IsRef<D>::value)
        return x ? Value(Ref<Object>(x.get())) : Value();
    else
        return Value(std::forward<X>(x));
}

template <class A>
A fromValue(const Value& v)
{
    if constexpr (std::is_same_v<A, Value>)
        return v;
    else if constexpr (std::is_same_v<A, bool>)
        return v.isString() ? (v.stringValue() == "YES" || v.stringValue() == "true" || v.stringValue() == "1")
                            : v.boolValue();
    else if constexpr (std::is_enum_v<A>)
        return static_cast<A>(v.integerValue());
    else if constexpr (std::is_integral_v<A>)
        return static_cast<A>(v.integerValue());
    else if constexpr (std::is_floating_point_v<A>)
        return static_cast<A>(v.doubleValue());
    else if constexpr (std::is_same_v<A, std::string>)
        return v.stringValue();
    else if constexpr (std::is_same_v<A, SystemDate>)
        return v.dateValue();
    else if constexpr (std::is_same_v<A, Data>)
        return v.dataValue();
    else if constexpr (std::is_same_v<A, ValueArray>)
        return v.arrayValue();
    else if constexpr (std::is_same_v<A, ValueDictionary>)
        return v.dictionaryValue();
    else if constexpr (detail::IsRef<A>::value)
        return dynamicRefCast<typename detail::IsRef<A>::Element>(v.objectValue());
    else
        static_assert(sizeof(A) == 0, "no conversion from Value; give the setter as a callable");
}

class PropertyTable {
public:
    using Getter = std::function<Value(const VFObject&)>;
    using Setter = std::function<void(VFObject&, const Value&)>;
    struct Property {
        std::string name;
        Getter getter;
        Setter setter;  // empty for a read-only property
    };
    using KeySet = std::set<std::string, std::less<>>;

    template <class T> class Builder;

    const std::string& className() const { return className_; }
    // Null when the key is not in the table (nor in a base class's).
    const Property* find(std::string_view name) const;
    std::vector<std::string> propertyNames() const;

    // The keys the class declares as affecting `key` (not closed).
    const KeySet& keyPathsForValuesAffectingValueForKey(std::string_view key) const;
    // Every key whose value depends on `key`, directly or through other
    // dependent keys; without `key` itself. Nearest dependents first.
    const std::vector<std::string>& keysAffectedByKey(std::string_view key) const;

private:
    PropertyTable() = default;
    void closeDependencies();

    std::string className_;
    std::map<std::string, Property, std::less<>> properties_;
    std::map<std::string, KeySet, std::less<>> affectingKeys_;
    std::map<std::string, std::vector<std::string>, std::less<>> affectedKeys_;
};

template <class T>
class PropertyTable::Builder {
public:
    Builder(std::string className, const PropertyTable* base)
    {
        table_.className_ = std::move(className);
        if (base) {
            table_.properties_ = base->properties_;
            table_.affectingKeys_ = base->affectingKeys_;
        }
    }

    template <class G>
    Builder& readOnly(std::string name, G getter)
    {
        table_.properties_[name] = Property{name, makeGetter(getter), {}};
        return *this;
    }

    template <class G, class S>
    Builder& property(std::string name, G getter, S setter)
    {
        table_.properties_[name] = Property{name, makeGetter(getter), makeSetter(name, setter)};
        return *this;
    }

    // Declares that `key` changes whenever one of `affectingKeys` does.
    Builder& keyPathsForValuesAffecting(const std::string& key, std::initializer_list<std::string> affectingKeys)
    {
        table_.affectingKeys_[key].insert(affectingKeys.begin(), affectingKeys.end());
        return *this;
    }

    PropertyTable build()
    {
        table_.closeDependencies();
        return std::move(table_);
    }

private:
    template <class G>
    static Getter makeGetter(G getter)
    {
        return [getter](const VFObject& object) -> Value {
            return toValue(std::invoke(getter, static_cast<const T&>(object)));
        };
    }

    template <class S>
    static Setter makeSetter(const std::string& name, S setter)
    {
        if constexpr (std::is_member_function_pointer_v<S>) {
            using A = typename detail::SetterArgument<S>::Type;
            return [name, setter](VFObject& object, const Value& value) {
                T& target = static_cast<T&>(object);
                if constexpr (std::is_arithmetic_v<A> || std::is_enum_v<A>) {
                    if (value.isNull()) {
                        target.setNilValueForKey(name);
                        return;
                    }
                }
                std::invoke(setter, target, fromValue<A>(value));
            };
        } else {
            return [setter](VFObject& object, const Value& value) {
                std::invoke(setter, static_cast<T&>(object), value);
            };
        }
    }

    PropertyTable table_;
};

} // namespace zk

// Declares a class's property table and answers it from propertyTable().
// Leaves the class in public access.
#define ZK_DECLARE_PROPERTY_TABLE()                                                                   \
public:                                                                                               \
    static const ::zk::PropertyTable& classPropertyTable();                                           \
    const ::zk::PropertyTable& propertyTable() const override { return classPropertyTable(); }
