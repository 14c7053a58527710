#include "DataTypes/Summaries/TYSummary.h"

#include "DataTypes/Summaries/TYDecimalAverage.h"
#include "DataTypes/Summaries/TYSummaryKinds.h"
#include "DataTypes/TYPopulation.h"
#include "DataTypes/TYSortDescriptor.h"
#include "Platform/Foundation/VFObject.h"

#include <algorithm>
#include <mutex>

namespace zk {
namespace {

struct Registry {
    std::vector<TYSummary::Factory> factories;
    std::vector<Ref<TYSummary>> prototypes;
};

template <class Kind>
Ref<TYSummary> makeKind()
{
    return make<Kind>();
}

Registry& registry()
{
    static Registry* shared = [] {
        auto* r = new Registry;
        for (TYSummary::Factory factory :
             {&makeKind<TYHiddenSummary>, &makeKind<TYStateSummary>, &makeKind<TYMinimumSummary>,
              &makeKind<TYMaximumSummary>, &makeKind<TYAverageSummary>, &makeKind<TYTotalSummary>}) {
            r->factories.push_back(factory);
            r->prototypes.push_back(factory());
        }
        return r;
    }();
    return *shared;
}

bool isPresent(const Value& v)
{
    return !v.isNull();
}

} // namespace

TYSummaryValueClass TYSummaryValueClassOfValue(const Value& value)
{
    if (value.isNumber())
        return TYSummaryValueClass::Number;
    if (value.isObject()) {
        if (dynamic_cast<TYPopulation*>(value.objectValue().get()))
            return TYSummaryValueClass::Population;
        if (dynamic_cast<TYDecimalAverage*>(value.objectValue().get()))
            return TYSummaryValueClass::Number;
        return TYSummaryValueClass::Other;
    }
    if (value.isString() || value.isDate())
        return TYSummaryValueClass::Comparable;
    return TYSummaryValueClass::Other;
}

bool TYGetTotalAndCount(const Value& value, long double& total, uint64_t& count)
{
    if (value.isNumber()) {
        total = value.doubleValue();
        count = 1;
        return true;
    }
    if (auto* average = dynamic_cast<TYDecimalAverage*>(value.objectValue().get())) {
        average->getTotal(total, count);
        return true;
    }
    return false;
}

Value TYSummary::summarizedValueForObject(const VFObject& object, const std::string& summaryKeyPath,
                                          const std::string& modelKeyPath,
                                          const std::vector<Ref<VFObject>>& childObjects) const
{
    Operations operations;
    operations.parentModelValue = [&] { return object.valueForKeyPath(modelKeyPath); };
    operations.summaryValueForObjectAtIndex = [&](size_t i) { return childObjects[i]->valueForKeyPath(summaryKeyPath); };
    return summarizedValueWithOperations(operations, childObjects.size());
}

void TYSummary::registerSummary(Factory factory)
{
    Registry& r = registry();
    r.factories.push_back(factory);
    r.prototypes.push_back(factory());
}

const std::vector<Ref<TYSummary>>& TYSummary::summaries()
{
    return registry().prototypes;
}

std::vector<Ref<TYSummary>> TYSummary::validSummariesForValueClass(TYSummaryValueClass valueClass)
{
    std::vector<Ref<TYSummary>> valid;
    for (const Ref<TYSummary>& kind : summaries()) {
        if (kind->validForValueClass(valueClass))
            valid.push_back(kind);
    }
    std::stable_sort(valid.begin(), valid.end(),
                     [](const Ref<TYSummary>& a, const Ref<TYSummary>& b) { return a->displayOrder() < b->displayOrder(); });
    return valid;
}

Ref<TYSummary> TYSummary::makeSummaryForXMLName(std::string_view name)
{
    const Registry& r = registry();
    for (size_t i = 0; i < r.prototypes.size(); ++i) {
        if (r.prototypes[i]->xmlName() == name)
            return r.factories[i]();
    }
    return nullptr;
}

Ref<TYSummary> TYSummary::makeSummaryForScriptCode(uint32_t code)
{
    const Registry& r = registry();
    for (size_t i = 0; i < r.prototypes.size(); ++i) {
        if (r.prototypes[i]->scriptCode() == code)
            return r.factories[i]();
    }
    return nullptr;
}

// Every rule visits the children from the last down to the first and skips
// missing values.

Value TYTotalSummary::summarizedValueWithOperations(const Operations& operations, size_t objectCount) const
{
    long double sum = 0;
    bool added = false;
    for (size_t i = objectCount; i-- > 0;) {
        const Value v = operations.summaryValueForObjectAtIndex(i);
        long double total = 0;
        uint64_t count = 0;
        if (!isPresent(v) || !TYGetTotalAndCount(v, total, count))
            continue;
        // An average child counts with its average, as a number would.
        sum += v.isNumber() ? total : total / (count ? count : 1);
        added = true;
    }
    if (includeParentModelValue() && operations.parentModelValue) {
        const Value parent = operations.parentModelValue();
        if (parent.isNumber()) {
            sum += parent.doubleValue();
            added = true;
        }
    }
    return added ? Value(double(sum)) : Value();
}

Value TYAverageSummary::summarizedValueWithOperations(const Operations& operations, size_t objectCount) const
{
    long double total = 0;
    uint64_t count = 0;
    for (size_t i = objectCount; i-- > 0;) {
        const Value v = operations.summaryValueForObjectAtIndex(i);
        long double t = 0;
        uint64_t c = 0;
        if (!isPresent(v) || !TYGetTotalAndCount(v, t, c))
            continue;
        total += t;
        count += c;
    }
    if (count == 0)
        return {};
    return Value(Ref<Object>(make<TYDecimalAverage>(total / (long double)count, total, count)));
}

Value TYExtremeSummary::summarizedValueWithOperations(const Operations& operations, size_t objectCount) const
{
    Value best;
    for (size_t i = objectCount; i-- > 0;) {
        Value v = operations.summaryValueForObjectAtIndex(i);
        if (!isPresent(v))
            continue;
        if (best.isNull() || TYCompareValues(v, best) == replacingOrder())
            best = std::move(v);
    }
    return best;
}

Value TYStateSummary::summarizedValueWithOperations(const Operations& operations, size_t objectCount) const
{
    const Value parentValue = operations.parentModelValue ? operations.parentModelValue() : Value();
    auto* parent = dynamic_cast<TYPopulation*>(parentValue.objectValue().get());
    // A row without a checkbox hides its children's states.
    if (parent && parent->totalPopulation() == 0)
        return parentValue;
    uint64_t k = 0, n = 0;
    bool counted = false;
    for (size_t i = objectCount; i-- > 0;) {
        const Value v = operations.summaryValueForObjectAtIndex(i);
        auto* child = dynamic_cast<TYPopulation*>(v.objectValue().get());
        if (!child || child->totalPopulation() == 0)
            continue;
        k += child->population();
        n += child->totalPopulation();
        counted = true;
    }
    if (counted)
        return Value(Ref<Object>(TYPopulation::newPopulation(k, n)));
    if (parent && parent->populationState() == TYPopulationStateMixed)
        return Value(Ref<Object>(TYPopulation::newPopulation(0, 1)));
    return parentValue;
}

} // namespace zk
