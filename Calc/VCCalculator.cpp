#include "Calc/VCCalculator.h"

#include <algorithm>

namespace zk {

VCCalculator::VCCalculator(VCCalcDelegate* delegate) : delegate_(delegate) {}

VCCalculator::~VCCalculator()
{
    auto attached = computedKeys_;
    for (const auto& entry : attached)
        removeFormulaFromKey(entry.first);
}

Ref<VCFormula> VCCalculator::formulaForString(std::string_view text, const Value& inObjectContext)
{
    return make<VCFormula>(std::string(text), this, inObjectContext);
}

Value VCCalculator::valueForReference(const std::string& reference, const Value& inObjectContext)
{
    if (!delegate_)
        return Value();
    if (!inObjectContext.isArray())
        return delegate_->valueForReference(reference, inObjectContext);
    ValueArray values;
    for (const Value& element : inObjectContext.arrayValue()) {
        Value value = delegate_->valueForReference(reference, element);
        if (!value.isNull())
            values.push_back(std::move(value));
    }
    return Value(std::move(values));
}

std::optional<std::string> VCCalculator::typeForReference(const std::string& reference, const Value& inObjectContext)
{
    return delegate_ ? delegate_->typeForReference(reference, inObjectContext) : std::nullopt;
}

std::optional<std::string> VCCalculator::watchedKeyForReference(const std::string& reference)
{
    return delegate_ ? delegate_->watchedKeyForReference(reference) : std::nullopt;
}

void VCCalculator::attachFormula(const Ref<VCFormula>& formula, const std::string& toKey)
{
    if (!formula)
        return;
    std::set<std::string> keys = formula->referenceKeys();
    for (const std::string& key : keys) {
        auto [list, isNew] = watchedKeys_.try_emplace(key);
        if (isNew && delegate_) {
            for (const Ref<Object>& object : computedObjects_)
                delegate_->addObserver(this, key, object);
        }
        list->second.push_back(formula);
    }
    // The earlier formula leaves the watched lists after the new one joined
    // them, so that key paths both need stay observed throughout.
    auto earlier = computedKeys_.find(toKey);
    if (earlier != computedKeys_.end()) {
        Ref<VCFormula> earlierFormula = earlier->second;
        withdrawFromWatchedKeys(earlierFormula, attachedWatchedKeys_[toKey]);
    }
    computedKeys_[toKey] = formula;
    attachedWatchedKeys_[toKey] = std::move(keys);
    auto objects = computedObjects_;
    for (const Ref<Object>& object : objects)
        evaluateFormula(formula, toKey, object);
}

Ref<VCFormula> VCCalculator::attachedFormulaForKey(const std::string& key) const
{
    auto it = computedKeys_.find(key);
    return it == computedKeys_.end() ? nullptr : it->second;
}

void VCCalculator::removeFormulaFromKey(const std::string& key)
{
    auto it = computedKeys_.find(key);
    if (it == computedKeys_.end())
        return;
    Ref<VCFormula> formula = it->second;
    withdrawFromWatchedKeys(formula, attachedWatchedKeys_[key]);
    computedKeys_.erase(key);
    attachedWatchedKeys_.erase(key);
}

void VCCalculator::withdrawFromWatchedKeys(const Ref<VCFormula>& formula, const std::set<std::string>& keys)
{
    for (const std::string& key : keys) {
        auto list = watchedKeys_.find(key);
        if (list == watchedKeys_.end())
            continue;
        auto& formulas = list->second;
        auto entry = std::find(formulas.begin(), formulas.end(), formula);
        if (entry != formulas.end())
            formulas.erase(entry);
        if (!formulas.empty())
            continue;
        watchedKeys_.erase(list);
        if (delegate_) {
            for (const Ref<Object>& object : computedObjects_)
                delegate_->removeObserver(this, key, object);
        }
    }
}

bool VCCalculator::isComputedObject(const Object* object) const
{
    return std::any_of(computedObjects_.begin(), computedObjects_.end(),
                       [&](const Ref<Object>& o) { return o.get() == object; });
}

void VCCalculator::addComputedObject(const Ref<Object>& object)
{
    if (!object)
        return;
    auto attached = computedKeys_;
    for (const auto& [key, formula] : attached)
        evaluateFormula(formula, key, object);
    // Adding an object twice computes it again but observes it once.
    if (isComputedObject(object.get()))
        return;
    if (delegate_) {
        for (const auto& entry : watchedKeys_)
            delegate_->addObserver(this, entry.first, object);
    }
    computedObjects_.push_back(object);
}

void VCCalculator::removeComputedObject(const Ref<Object>& object)
{
    auto it = std::find(computedObjects_.begin(), computedObjects_.end(), object);
    if (it == computedObjects_.end())
        return;
    if (delegate_) {
        for (const auto& entry : watchedKeys_)
            delegate_->removeObserver(this, entry.first, object);
    }
    computedObjects_.erase(it);
}

void VCCalculator::observeValueForKeyPath(const std::string& keyPath, const Ref<Object>& ofObject)
{
    auto list = watchedKeys_.find(keyPath);
    if (list == watchedKeys_.end() || !ofObject)
        return;
    // A formula attached twice is in the list twice but evaluates once.
    std::vector<Ref<VCFormula>> formulas;
    for (const Ref<VCFormula>& formula : list->second) {
        if (std::find(formulas.begin(), formulas.end(), formula) == formulas.end())
            formulas.push_back(formula);
    }
    for (const Ref<VCFormula>& formula : formulas) {
        std::vector<std::string> keys;
        for (const auto& [key, attached] : computedKeys_) {
            if (attached == formula)
                keys.push_back(key);
        }
        for (const std::string& key : keys)
            evaluateFormula(formula, key, ofObject);
    }
}

void VCCalculator::evaluateFormula(const Ref<VCFormula>& formula, const std::string& forKey,
                                   const Ref<Object>& inObjectContext)
{
    const bool outermost = !currentComputation_;
    if (outermost)
        currentComputation_.emplace();
    // Ends the computation however this call is left.
    struct EndComputation {
        VCCalculator* calculator;
        bool outermost;
        ~EndComputation()
        {
            if (outermost)
                calculator->currentComputation_.reset();
        }
    } end{this, outermost};

    if (!(*currentComputation_)[forKey].insert(inObjectContext.get()).second)
        return;
    Value object(inObjectContext);
    Value value = formula->evaluateInObjectContext(object);
    if (delegate_)
        delegate_->setValue(value, forKey, object);
}

} // namespace zk
