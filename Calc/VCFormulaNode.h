#pragma once
// The nodes of a parsed formula: constants, references to values the
// calculator's delegate knows, and function calls. A formula owns its tree;
// nodes hold their parts strongly and are immutable once parsed.

#include "Calc/VCFunction.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <set>
#include <string>
#include <vector>

namespace zk {

class VCCalculator;

class VCFormulaNode : public RefCounted {
public:
    // The base answers no value, adds no key and has the type "any".
    virtual Value evaluateInObjectContext(const Value& object, VCCalculator* withCalculator) const;
    virtual void addReferenceKeysToSet(std::set<std::string>& keys) const;
    virtual std::string resultTypeInObjectContext(const Value& object, VCCalculator* withCalculator) const;
    virtual std::string description() const;
    // The number of nodes on the longest path from this node to a leaf,
    // itself included; the parser bounds it so that the recursive walks
    // over the tree stay shallow.
    int depth() const { return depth_; }

protected:
    int depth_ = 1;
};

class VCConstantNode : public VCFormulaNode {
public:
    VCConstantNode(Value value, std::string type);

    const Value& value() const { return value_; }
    const std::string& type() const { return type_; }

    Value evaluateInObjectContext(const Value& object, VCCalculator* withCalculator) const override;
    std::string resultTypeInObjectContext(const Value& object, VCCalculator* withCalculator) const override;
    std::string description() const override;

private:
    Value value_;
    std::string type_;
};

class VCReferenceNode : public VCFormulaNode {
public:
    // directObject may be null: the reference then applies to the object
    // context itself, else to the direct object's value.
    VCReferenceNode(std::string reference, std::string type, Ref<VCFormulaNode> directObject);

    const std::string& reference() const { return reference_; }
    const std::string& type() const { return type_; }
    const Ref<VCFormulaNode>& directObject() const { return directObject_; }

    Value evaluateInObjectContext(const Value& object, VCCalculator* withCalculator) const override;
    void addReferenceKeysToSet(std::set<std::string>& keys) const override;
    std::string resultTypeInObjectContext(const Value& object, VCCalculator* withCalculator) const override;
    std::string description() const override;

private:
    std::string reference_;
    std::string type_;
    Ref<VCFormulaNode> directObject_;
};

class VCFunctionNode : public VCFormulaNode {
public:
    VCFunctionNode(Ref<VCFunction> function, std::vector<Ref<VCFormulaNode>> arguments);

    const Ref<VCFunction>& function() const { return function_; }
    const std::vector<Ref<VCFormulaNode>>& arguments() const { return arguments_; }

    Value evaluateInObjectContext(const Value& object, VCCalculator* withCalculator) const override;
    void addReferenceKeysToSet(std::set<std::string>& keys) const override;
    std::string resultTypeInObjectContext(const Value& object, VCCalculator* withCalculator) const override;
    std::string description() const override;

private:
    Ref<VCFunction> function_;
    std::vector<Ref<VCFormulaNode>> arguments_;
};

} // namespace zk
