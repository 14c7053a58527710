#pragma once
// A named, typed entry whose values live in styles: a key, a default that
// holds where no style in a cascade sets a value, and the names the style
// inspector shows. Attributes are made once per process and shared; a style
// context lists the attributes its styles may carry.
//
// The base attribute holds property-list values (numbers, texts, data,
// dates, arrays, dictionaries); when its default is a number or a text, only
// values of that kind are accepted from property lists.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

class VSColorStyleAttribute;

inline constexpr const char* VSStyleErrorDomain = "VSStyleErrorDomain";
enum VSStyleErrorCode : long {
    VSStyleInvalidPropertyListError = 1,  // a style or value property list is malformed
};

class VSStyleAttribute : public Object {
public:
    VSStyleAttribute(std::string key, Value defaultValue);

    const std::string& key() const { return key_; }
    const Value& defaultValue() const { return defaultValue_; }
    // Lets the application put its own defaults on shared attributes once,
    // before any style reads them.
    void setDefaultValue(Value value) { defaultValue_ = std::move(value); }

    const std::string& groupName() const { return groupName_; }
    void setGroupName(std::string name) { groupName_ = std::move(name); }
    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string name) { displayName_ = std::move(name); }
    // Internal attributes are never set from archived property lists.
    bool isInternal() const { return internal_; }
    void setIsInternal(bool internal) { internal_ = internal; }

    virtual bool valuesEqual(const Value& a, const Value& b) const;
    // The value in property-list form (no object references).
    virtual Value propertyListForValue(const Value& value) const;
    // The value a property list stands for; nullopt with an error when the
    // attribute cannot take it.
    virtual std::optional<Value> copyValueFromPropertyList(const Value& plist, Error* error) const;

    // The style system's own attributes, in this order.
    static const std::vector<Ref<VSStyleAttribute>>& attributes();
    // "background-color": the general background colour; clear by default.
    static VSColorStyleAttribute& backgroundColor();
    // "font-family": a family name; "" stands for the system's text font.
    static VSStyleAttribute& fontFamily();
    // "font-size": points, a real number; 12 by default.
    static VSStyleAttribute& fontSize();

private:
    std::string key_;
    Value defaultValue_;
    std::string groupName_;
    std::string displayName_;
    bool internal_ = false;
};

// Equality of two attribute values: colours by their components, anything
// else as Values compare.
bool styleValuesEqual(const Value& a, const Value& b);

} // namespace zk
