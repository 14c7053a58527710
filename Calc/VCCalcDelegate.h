#pragma once
// What a calculator asks of its host: what a name in a formula means for an
// object (its type and value), which observable key stands for the name,
// where a computed value goes, and, optionally, the formatters for
// conversions and the observation of key paths on computed objects.
//
// Object contexts are Values: normally an Object (a task), but a direct
// object's value may be anything the delegate answered, an array included.

#include "Calc/VCDateFormatter.h"
#include "Calc/VCTimeSpanFormatter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace zk {

class VCCalculator;

class VCCalcDelegate {
public:
    virtual ~VCCalcDelegate() = default;

    // The type ("number", "string", "timespan", "date") of the name for the
    // object, or none when the name means nothing there.
    virtual std::optional<std::string> typeForReference(const std::string& reference, const Value& inObjectContext) = 0;
    // The name's value for the object (null for none).
    virtual Value valueForReference(const std::string& reference, const Value& inObjectContext) = 0;
    // Stores a computed value under the key of the object.
    virtual void setValue(const Value& value, const std::string& forReference, const Value& inObjectContext) = 0;
    // The key path to observe for the name, or none when it cannot be observed.
    virtual std::optional<std::string> watchedKeyForReference(const std::string& reference) = 0;

    // Optional: the formatters for conversions; null means the default.
    virtual Ref<VCTimeSpanFormatter> timeSpanFormatterForCalculator(VCCalculator* calculator) { return nullptr; }
    virtual Ref<VCDateFormatter> dateFormatterForCalculator(VCCalculator* calculator) { return nullptr; }

    // Optional: start and stop telling the calculator, through
    // VCCalculator::observeValueForKeyPath, when the key path changes on the
    // object. Calls come in pairs; a delegate without change notices
    // leaves them empty and the calculator computes only when formulas and
    // objects are added.
    virtual void addObserver(VCCalculator* observer, const std::string& forKeyPath, const Ref<Object>& ofObject) {}
    virtual void removeObserver(VCCalculator* observer, const std::string& forKeyPath, const Ref<Object>& ofObject) {}
};

} // namespace zk
