#pragma once
// Summaries: a value of a parent row computed from its children's values (a
// total, a minimum, a checkbox state ...). A summary kind is registered once
// under its XML name; a tree controller makes a TYSummaryComputation of a
// summary and a model key path and the nodes compute it (see TYTreeNode).
//
// Decimal sums are kept as long doubles.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

class VFObject;

// The class of value a column holds, as far as summaries care.
enum class TYSummaryValueClass { Number, Population, Comparable, Other };
TYSummaryValueClass TYSummaryValueClassOfValue(const Value& value);

class TYSummary : public Object {
public:
    struct Operations {
        // The parent's own value, or null.
        std::function<Value()> parentModelValue;
        // Child i's summary value, or null.
        std::function<Value(size_t)> summaryValueForObjectAtIndex;
    };

    virtual std::string xmlName() const = 0;
    // The English name; the key of the string table.
    virtual std::string humanReadableName() const = 0;
    virtual int displayOrder() const { return 0; }
    virtual bool validForValueClass(TYSummaryValueClass valueClass) const = 0;
    // Four-character script code: "TYs" and the kind's digit.
    virtual uint32_t scriptCode() const = 0;
    virtual bool shouldPropagateParentValuesToChildren() const { return false; }
    virtual bool parentsMayHaveNonSummarizedValues() const { return false; }

    bool includeParentModelValue() const { return includeParentModelValue_; }
    void setIncludeParentModelValue(bool include) { includeParentModelValue_ = include; }

    // The rule of the kind over `count` children; null for no value.
    virtual Value summarizedValueWithOperations(const Operations& operations, size_t objectCount) const = 0;
    // The parent value is `object`'s value at the model key path, child i's
    // the value of children[i] at the summary key path.
    Value summarizedValueForObject(const VFObject& object, const std::string& summaryKeyPath,
                                   const std::string& modelKeyPath, const std::vector<Ref<VFObject>>& childObjects) const;

    // --- Registry of kinds, in registration order: hidden, state, minimum,
    // maximum, average, total.
    using Factory = Ref<TYSummary> (*)();
    static void registerSummary(Factory factory);
    static const std::vector<Ref<TYSummary>>& summaries();
    // Kinds valid for the class, by ascending display order.
    static std::vector<Ref<TYSummary>> validSummariesForValueClass(TYSummaryValueClass valueClass);
    static Ref<TYSummary> makeSummaryForXMLName(std::string_view name);
    static Ref<TYSummary> makeSummaryForScriptCode(uint32_t code);

private:
    bool includeParentModelValue_ = false;
};

// Script codes are "TYs" followed by a digit.
constexpr uint32_t TYSummaryScriptCode(char digit)
{
    return (uint32_t('T') << 24) | (uint32_t('Y') << 16) | (uint32_t('s') << 8) | uint32_t(digit);
}

} // namespace zk
