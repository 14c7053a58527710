#include "Calc/VCFormulaNode.h"

#include "Calc/VCCalculator.h"
#include "Calc/VCValues.h"

#include <algorithm>

namespace zk {

Value VCFormulaNode::evaluateInObjectContext(const Value&, VCCalculator*) const
{
    return Value();
}

void VCFormulaNode::addReferenceKeysToSet(std::set<std::string>&) const {}

std::string VCFormulaNode::resultTypeInObjectContext(const Value&, VCCalculator*) const
{
    return std::string(VCCalculatorAnyType);
}

std::string VCFormulaNode::description() const
{
    return {};
}

VCConstantNode::VCConstantNode(Value value, std::string type) : value_(std::move(value)), type_(std::move(type)) {}

Value VCConstantNode::evaluateInObjectContext(const Value&, VCCalculator*) const
{
    return value_;
}

std::string VCConstantNode::resultTypeInObjectContext(const Value&, VCCalculator*) const
{
    return type_;
}

std::string VCConstantNode::description() const
{
    return "\"" + vcStringValue(value_) + "\"";
}

VCReferenceNode::VCReferenceNode(std::string reference, std::string type, Ref<VCFormulaNode> directObject)
    : reference_(std::move(reference)), type_(std::move(type)), directObject_(std::move(directObject))
{
    if (directObject_)
        depth_ = directObject_->depth() + 1;
}

Value VCReferenceNode::evaluateInObjectContext(const Value& object, VCCalculator* withCalculator) const
{
    if (!withCalculator)
        return Value();
    if (!directObject_)
        return withCalculator->valueForReference(reference_, object);
    return withCalculator->valueForReference(reference_, directObject_->evaluateInObjectContext(object, withCalculator));
}

void VCReferenceNode::addReferenceKeysToSet(std::set<std::string>& keys) const
{
    if (!directObject_) {
        keys.insert(reference_);
        return;
    }
    std::set<std::string> objectKeys;
    directObject_->addReferenceKeysToSet(objectKeys);
    for (const std::string& key : objectKeys)
        keys.insert(key + "." + reference_);
}

std::string VCReferenceNode::resultTypeInObjectContext(const Value&, VCCalculator*) const
{
    return type_;
}

std::string VCReferenceNode::description() const
{
    if (!directObject_)
        return reference_;
    return directObject_->description() + "->" + reference_;
}

VCFunctionNode::VCFunctionNode(Ref<VCFunction> function, std::vector<Ref<VCFormulaNode>> arguments)
    : function_(std::move(function)), arguments_(std::move(arguments))
{
    for (const auto& argument : arguments_)
        depth_ = std::max(depth_, argument->depth() + 1);
}

Value VCFunctionNode::evaluateInObjectContext(const Value& object, VCCalculator* withCalculator) const
{
    ValueArray values;
    values.reserve(arguments_.size());
    for (const auto& argument : arguments_)
        values.push_back(argument->evaluateInObjectContext(object, withCalculator));
    return function_->computeArguments(values, withCalculator);
}

void VCFunctionNode::addReferenceKeysToSet(std::set<std::string>& keys) const
{
    for (const auto& argument : arguments_)
        argument->addReferenceKeysToSet(keys);
}

std::string VCFunctionNode::resultTypeInObjectContext(const Value&, VCCalculator*) const
{
    return function_->resultType();
}

std::string VCFunctionNode::description() const
{
    std::string text = function_->name() + "(";
    for (size_t i = 0; i < arguments_.size(); ++i) {
        if (i > 0)
            text += ",";
        text += arguments_[i]->description();
    }
    return text + ")";
}

} // namespace zk
