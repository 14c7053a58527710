#pragma once
// Keeps computed values up to date. A formula is attached to a key; every
// computed object gets that key's value from the formula, and whenever a key
// that the formula refers to changes on one of those objects, the formula is
// evaluated again for that object and the result handed to the delegate,
// which stores it. The calculator knows nothing of the objects themselves.
//
// The delegate is not owned and must outlive the calculator. Not guarded:
// all operations and change notices come on one thread.

#include "Calc/VCCalcDelegate.h"
#include "Calc/VCFormula.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zk {

class VCCalculator : public Object {
public:
    explicit VCCalculator(VCCalcDelegate* delegate);
    ~VCCalculator() override;

    // A new formula parsed in the object's context; check isValid().
    Ref<VCFormula> formulaForString(std::string_view text, const Value& inObjectContext);
    VCCalcDelegate* delegate() const { return delegate_; }

    // The delegate's value; for an array context, the values of its elements
    // in order, leaving out elements that give none.
    Value valueForReference(const std::string& reference, const Value& inObjectContext);
    std::optional<std::string> typeForReference(const std::string& reference, const Value& inObjectContext);
    std::optional<std::string> watchedKeyForReference(const std::string& reference);

    // Attaches (replacing the key's earlier formula) and evaluates the
    // formula on every computed object.
    void attachFormula(const Ref<VCFormula>& formula, const std::string& toKey);
    Ref<VCFormula> attachedFormulaForKey(const std::string& key) const;
    const std::map<std::string, Ref<VCFormula>>& allAttachedFormulas() const { return computedKeys_; }
    void removeFormulaFromKey(const std::string& key);

    // Computes every attached key on the object, then observes it.
    void addComputedObject(const Ref<Object>& object);
    // Stops observing; nothing happens for an object that was never added.
    void removeComputedObject(const Ref<Object>& object);
    const std::vector<Ref<Object>>& computedObjects() const { return computedObjects_; }

    // The change notice: evaluates again, on the object, every formula that
    // refers to the key path.
    void observeValueForKeyPath(const std::string& keyPath, const Ref<Object>& ofObject);

private:
    void evaluateFormula(const Ref<VCFormula>& formula, const std::string& forKey, const Ref<Object>& inObjectContext);
    bool isComputedObject(const Object* object) const;
    // Takes one attachment of the formula out of the watched lists of the
    // keys it was attached with, and stops observing lists left empty.
    void withdrawFromWatchedKeys(const Ref<VCFormula>& formula, const std::set<std::string>& keys);

    VCCalcDelegate* delegate_;
    // In the order added; identity decides membership.
    std::vector<Ref<Object>> computedObjects_;
    std::map<std::string, Ref<VCFormula>> computedKeys_;
    // The watched keys each attachment registered, so that detaching undoes
    // exactly what attaching did whatever the delegate answers later.
    std::map<std::string, std::set<std::string>> attachedWatchedKeys_;
    // A formula appears in a list once per attachment.
    std::map<std::string, std::vector<Ref<VCFormula>>> watchedKeys_;
    // Present only during an outermost evaluation: per key, the objects
    // already evaluated for it, which stops cycles of formulas.
    std::optional<std::map<std::string, std::unordered_set<const Object*>>> currentComputation_;
};

} // namespace zk
