#pragma once
// The path-query interface of the MS Project filters. The import mappers
// read a plan by asking paths of the MS Project XML form ("Tasks/Task",
// "Calendars/Calendar[UID=3]", "Name"); XML nodes answer them with XPath,
// the MPP readers through their adapters.
//
// Objects come back as Values: reader objects and XML nodes as object
// values (use xqObjectAs<T>() to get at them), the one numeric list of the
// MPP side as numbers. Value operations answer none, 0, 0.0 or false when
// nothing can be read; 0 is also a legal value, so callers clear the error
// before a query and test it afterwards.
//
// A derived class that overrides one form of an operation and not the other
// brings the other back with a using-declaration.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

// Codes: 1 no node found, 2 several nodes found (the last one is answered).
inline constexpr const char* kZKMSPXQueryErrorDomain = "com.varoworks.DERADEzodid.XQueryErrorDomain";
enum : long {
    kZKMSPXQueryNoNodeError = 1,
    kZKMSPXQueryMultipleNodesError = 2,
};

class HNMSPIXQuery {
public:
    virtual ~HNMSPIXQuery() = default;

    virtual ValueArray objectsForXQuery(std::string_view xquery, Error* error) = 0;
    virtual ValueArray objectsForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) = 0;
    // A null Value when there is no object.
    virtual Value singleObjectForXQuery(std::string_view xquery, Error* error) = 0;
    virtual Value singleObjectForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) = 0;
    virtual std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) = 0;
    virtual std::optional<std::string> stringValueForXQuery(std::string_view xquery, const ValueDictionary& constants,
                                                            Error* error) = 0;
    virtual int64_t intValueForXQuery(std::string_view xquery, Error* error) = 0;
    virtual int64_t intValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) = 0;
    virtual double floatValueForXQuery(std::string_view xquery, Error* error) = 0;
    virtual double floatValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) = 0;
    virtual bool boolValueForXQuery(std::string_view xquery, Error* error) = 0;
    virtual bool boolValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) = 0;
};

// The object of a query result as T; null when the value holds no object or
// another class.
template <class T>
Ref<T> xqObjectAs(const Value& value)
{
    if (!value.isObject())
        return nullptr;
    return Ref<T>(dynamic_cast<T*>(value.objectValue().get()));
}

} // namespace zk
