#include "ViewTypes/Scripting/TYScriptObjects.h"

#include "DataTypes/TYFrameworkExtensions.h"
#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNode.h"
#include "ViewTypes/Scripting/TYTreeNodeScripting.h"
#include "ViewTypes/TYViewTypesError.h"

#include <unordered_map>

namespace zk {

Value TYScriptValueForKey(Object& object, const std::string& key)
{
    // A tree answers the keys of its root node.
    if (auto* controller = dynamic_cast<TYTreeController*>(&object); controller && controller->rootNode()) {
        bool handled = false;
        Value value = TYTreeNodeScriptValueForKey(*controller->rootNode(), key, &handled);
        if (handled)
            return value;
    }
    if (auto* node = dynamic_cast<TYTreeNode*>(&object)) {
        bool handled = false;
        Value value = TYTreeNodeScriptValueForKey(*node, key, &handled);
        if (handled)
            return value;
    }
    if (auto* vf = dynamic_cast<VFObject*>(&object))
        return vf->valueForKey(key);
    return {};
}

// --- Object specifiers

Ref<TYObjectSpecifier> TYObjectSpecifier::object(Ref<Object> object)
{
    Ref<TYObjectSpecifier> specifier(new TYObjectSpecifier());
    specifier->object_ = std::move(object);
    return specifier;
}

Ref<TYObjectSpecifier> TYObjectSpecifier::index(Ref<TYObjectSpecifier> container, std::string key, size_t index)
{
    Ref<TYObjectSpecifier> specifier(new TYObjectSpecifier());
    specifier->kind_ = Kind::Index;
    specifier->container_ = std::move(container);
    specifier->key_ = std::move(key);
    specifier->index_ = index;
    return specifier;
}

Ref<TYObjectSpecifier> TYObjectSpecifier::property(Ref<TYObjectSpecifier> container, std::string key)
{
    Ref<TYObjectSpecifier> specifier(new TYObjectSpecifier());
    specifier->kind_ = Kind::Property;
    specifier->container_ = std::move(container);
    specifier->key_ = std::move(key);
    return specifier;
}

Value TYObjectSpecifier::evaluateOn(const Value& container) const
{
    if (kind_ == Kind::Object)
        return Value(object_);
    if (!container.isObject() || !container.objectValue()) {
        evaluationError_ = TYKeySpecifierEvaluationScriptError;
        return {};
    }
    Value value = TYScriptValueForKey(*container.objectValue(), key_);
    if (kind_ == Kind::Property)
        return value;
    if (!value.isArray() || index_ >= value.arrayValue().size()) {
        evaluationError_ = TYKeySpecifierEvaluationScriptError;
        return {};
    }
    return value.arrayValue()[index_];
}

Value TYObjectSpecifier::objectsByEvaluatingSpecifier() const
{
    // From the top of the chain down, without recursion.
    std::vector<const TYObjectSpecifier*> chain;
    for (const TYObjectSpecifier* s = this; s; s = s->container_.get())
        chain.push_back(s);
    Value current;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        current = (*it)->evaluateOn(current);
        if ((*it)->evaluationError_) {
            evaluationError_ = (*it)->evaluationError_;
            return {};
        }
    }
    return current;
}

Value TYObjectSpecifier::objectsByEvaluatingWithContainers(const Value& containers) const
{
    if (container_)
        return objectsByEvaluatingSpecifier();
    return evaluateOn(containers);
}

Ref<TYObjectSpecifier> TYObjectSpecifier::underlyingPropertySpecifier() const
{
    if (kind_ != Kind::Index)
        return nullptr;
    return property(container_, key_);
}

// --- Descriptors

Ref<TYScriptDescriptor> TYScriptDescriptor::typeCode(TYFourCharCode code)
{
    auto descriptor = make<TYScriptDescriptor>();
    descriptor->type_ = TYCode("type");
    descriptor->typeCode_ = code;
    return descriptor;
}

Ref<TYScriptDescriptor> TYScriptDescriptor::specifier(Ref<TYObjectSpecifier> specifier)
{
    auto descriptor = make<TYScriptDescriptor>();
    descriptor->type_ = TYCode("obj ");
    descriptor->specifier_ = std::move(specifier);
    return descriptor;
}

Ref<TYScriptDescriptor> TYScriptDescriptor::list(std::vector<Ref<TYScriptDescriptor>> items)
{
    auto descriptor = make<TYScriptDescriptor>();
    descriptor->type_ = TYCode("list");
    descriptor->items_ = std::move(items);
    return descriptor;
}

Ref<TYScriptDescriptor> TYScriptDescriptor::other(TYFourCharCode descriptorType)
{
    auto descriptor = make<TYScriptDescriptor>();
    descriptor->type_ = descriptorType;
    return descriptor;
}

// --- Positional specifiers

TYPositionalSpecifier::TYPositionalSpecifier(TYInsertionPosition position, Ref<TYObjectSpecifier> objectSpecifier,
                                             std::string elementKey)
    : position_(position), objectSpecifier_(std::move(objectSpecifier)), elementKey_(std::move(elementKey))
{
}

void TYPositionalSpecifier::evaluate()
{
    insertionContainer_ = nullptr;
    insertionKey_.clear();
    if (position_ != TYInsertionPosition::Beginning && position_ != TYInsertionPosition::End) {
        // Before or after an element: the element's container and key, when
        // the specifier names them.
        if (objectSpecifier_ && objectSpecifier_->kind() == TYObjectSpecifier::Kind::Index &&
            objectSpecifier_->containerSpecifier()) {
            const Value container = objectSpecifier_->containerSpecifier()->objectsByEvaluatingSpecifier();
            if (container.isObject())
                insertionContainer_ = container.objectValue();
            insertionKey_ = objectSpecifier_->key();
        }
        return;
    }
    Value named = objectSpecifier_ ? objectSpecifier_->objectsByEvaluatingSpecifier() : Value();
    if (named.isObject())
        insertionContainer_ = named.objectValue();
    insertionKey_ = elementKey_;
}

Value TYPositionalSpecifier::objectToInsertRelativeTo(TYScriptCommand& command) const
{
    if (!objectSpecifier_)
        return {};
    if (objectSpecifier_->containerSpecifier())
        return objectSpecifier_->objectsByEvaluatingSpecifier();
    return objectSpecifier_->objectsByEvaluatingWithContainers(command.evaluatedReceivers());
}

bool TYPositionalSpecifier::findImplicitInsertionContainer(Ref<Object>& container, std::string& key,
                                                           TYScriptCommand& command) const
{
    if (!objectSpecifier_)
        return false;
    objectSpecifier_->resetEvaluationError();
    const Value relative = objectToInsertRelativeTo(command);
    if (relative.isNull())
        return false;
    if (relative.isArray()) {
        Ref<TYObjectSpecifier> property = objectSpecifier_->underlyingPropertySpecifier();
        if (!property || !property->containerSpecifier())
            return false;
        const Value found = property->containerSpecifier()->objectsByEvaluatingSpecifier();
        if (!found.isObject() || !found.objectValue())
            return false;
        container = found.objectValue();
        key = property->key();
        return true;
    }
    if (!relative.isObject() || !relative.objectValue())
        return false;
    Ref<Object> object = relative.objectValue();
    auto* description = dynamic_cast<TYScriptClassDescription*>(object.get());
    if (!description)
        return false;
    const std::optional<std::string> containerKey = description->scriptKeyForCode(TYCode("ctnr"));
    if (!containerKey)
        return false;
    const Value found = TYScriptValueForKey(*object, *containerKey);
    if (!found.isObject() || !found.objectValue())
        return false;
    auto* containerDescription = dynamic_cast<TYScriptClassDescription*>(found.objectValue().get());
    if (!containerDescription)
        return false;
    const std::optional<std::string> elementKey = containerDescription->scriptKeyForCode(description->scriptClassCode());
    if (!elementKey)
        return false;
    container = found.objectValue();
    key = *elementKey;
    return true;
}

// --- Commands

Value TYScriptCommand::argument(std::string_view key) const
{
    auto it = arguments_.find(key);
    return it == arguments_.end() ? Value() : it->second;
}

static Value evaluated(const Value& value)
{
    if (value.isObject()) {
        if (auto* descriptor = dynamic_cast<TYScriptDescriptor*>(value.objectValue().get());
            descriptor && descriptor->objectSpecifier())
            return descriptor->objectSpecifier()->objectsByEvaluatingSpecifier();
    }
    if (value.isArray()) {
        ValueArray elements;
        for (const Value& element : value.arrayValue())
            elements.push_back(evaluated(element));
        return Value(std::move(elements));
    }
    return value;
}

Value TYScriptCommand::evaluatedArgument(std::string_view key) const { return evaluated(argument(key)); }

void TYScriptCommand::setScriptError(int number, std::string message)
{
    errorNumber_ = number;
    errorString_ = std::move(message);
}

void TYScriptCommand::setScriptError(const Error& error)
{
    errorNumber_ = int(error.code);
    errorString_ = error.localizedDescription;
}

std::optional<ValueArray> TYScriptCommand::collectFlattenedObjects(const Value& argument, bool requiringStrings)
{
    ValueArray objects;
    // Depth first, in order, without recursion.
    std::vector<Value> stack{argument};
    while (!stack.empty()) {
        Value value = std::move(stack.back());
        stack.pop_back();
        if (value.isObject()) {
            if (auto* descriptor = dynamic_cast<TYScriptDescriptor*>(value.objectValue().get())) {
                if (descriptor->objectSpecifier()) {
                    Value named = descriptor->objectSpecifier()->objectsByEvaluatingSpecifier();
                    if (named.isNull()) {
                        setScriptError(TYArgumentEvaluationScriptError,
                                       TYViewTypesLocalized("Unable to evaluate argument specifier"));
                        return std::nullopt;
                    }
                    stack.push_back(std::move(named));
                    continue;
                }
            }
        }
        if (value.isArray()) {
            const ValueArray& elements = value.arrayValue();
            for (auto it = elements.rbegin(); it != elements.rend(); ++it)
                stack.push_back(*it);
            continue;
        }
        if (value.isNull())
            continue;
        if (requiringStrings && !value.isString()) {
            setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("Expected a list of strings."));
            return std::nullopt;
        }
        objects.push_back(std::move(value));
    }
    return objects;
}

bool TYScriptCommand::getInsertionContainer(Ref<Object>& container, std::string& key, size_t& index,
                                            const std::string& locationArgumentKey)
{
    const Value location = argument(locationArgumentKey);
    if (location.isNull()) {
        setScriptError(TYRequiredArgumentsMissingScriptError, "No destination specified.");
        return false;
    }
    auto* positional = location.isObject() ? dynamic_cast<TYPositionalSpecifier*>(location.objectValue().get()) : nullptr;
    if (!positional) {
        setScriptError(TYArgumentsWrongScriptError, "Destination is not a positional specifier.");
        return false;
    }
    const char* replacementMessage =
        "Replacement not supported currently, please log a feature request if you need this.";
    if (positional->insertionReplaces()) {
        setScriptError(TYOperationNotSupportedForKeyScriptError, replacementMessage);
        return false;
    }
    positional->evaluate();
    Ref<Object> foundContainer = positional->insertionContainer();
    std::string foundKey;
    if (!foundContainer && !positional->findImplicitInsertionContainer(foundContainer, foundKey, *this)) {
        setScriptError(TYArgumentEvaluationScriptError, "Attempted to move data objects to a nil container.");
        return false;
    }
    if (foundKey.empty())
        foundKey = positional->insertionKey();
    if (foundKey.empty()) {
        setScriptError(TYRequiredArgumentsMissingScriptError, "Unable to determine insertion key for move.");
        return false;
    }
    size_t foundIndex = 0;
    auto indexOfRelative = [&]() -> std::optional<size_t> {
        const Value relative = positional->objectToInsertRelativeTo(*this);
        const Value elements = TYScriptValueForKey(*foundContainer, foundKey);
        if (!relative.isObject() || !elements.isArray())
            return std::nullopt;
        const ValueArray& list = elements.arrayValue();
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].isObject() && list[i].objectValue().get() == relative.objectValue().get())
                return i;
        }
        return std::nullopt;
    };
    switch (positional->position()) {
    case TYInsertionPosition::After:
        if (std::optional<size_t> at = indexOfRelative())
            foundIndex = *at + 1;
        break;
    case TYInsertionPosition::Before:
        foundIndex = indexOfRelative().value_or(0);
        break;
    case TYInsertionPosition::Beginning:
        foundIndex = 0;
        break;
    case TYInsertionPosition::End: {
        const Value elements = TYScriptValueForKey(*foundContainer, foundKey);
        foundIndex = elements.isArray() ? elements.arrayValue().size() : 0;
        break;
    }
    case TYInsertionPosition::Replace:
        setScriptError(TYOperationNotSupportedForKeyScriptError, replacementMessage);
        return false;
    }
    container = foundContainer;
    key = foundKey;
    index = foundIndex;
    if (auto* alternate = dynamic_cast<TYAlternateInsertionContainer*>(container.get()))
        return alternate->getAlternateInsertionContainer(container, key, index);
    return true;
}

std::optional<std::vector<std::pair<Ref<Object>, ValueArray>>>
TYScriptCommand::groupObjects(const ValueArray& objects, const Grouping& grouping, Error* error)
{
    std::vector<std::pair<Ref<Object>, ValueArray>> groups;
    std::unordered_map<const Object*, size_t> groupIndex;
    groupIndex.reserve(objects.size());
    for (const Value& object : objects) {
        Ref<Object> group = grouping ? grouping(object) : nullptr;
        if (!group) {
            std::string message = TYViewTypesLocalized("Unable to locate grouping for object %@ in command %@");
            message.replace(message.find("%@"), 2, TYValueDescription(object));
            message.replace(message.find("%@"), 2, name_);
            TYViewTypesFail(error, TYViewTypesGroupingError, std::move(message));
            return std::nullopt;
        }
        auto [it, added] = groupIndex.emplace(group.get(), groups.size());
        if (added)
            groups.emplace_back(group, ValueArray());
        groups[it->second].second.push_back(object);
    }
    return groups;
}

static TYScriptCommand*& currentCommandSlot()
{
    thread_local TYScriptCommand* current = nullptr;
    return current;
}

TYScriptCommand* TYScriptCommand::currentCommand() { return currentCommandSlot(); }

TYScriptCommand::Executing::Executing(TYScriptCommand& command) : previous_(currentCommandSlot())
{
    currentCommandSlot() = &command;
}

TYScriptCommand::Executing::~Executing() { currentCommandSlot() = previous_; }

Value TYSetScriptCommand::performDefaultImplementation()
{
    if (!keySpecifier_ || !keySpecifier_->containerSpecifier()) {
        setScriptError(TYKeySpecifierEvaluationScriptError, TYViewTypesLocalized("Unable to evaluate argument specifier"));
        return {};
    }
    const Value container = keySpecifier_->containerSpecifier()->objectsByEvaluatingSpecifier();
    auto* object = container.isObject() ? dynamic_cast<VFObject*>(container.objectValue().get()) : nullptr;
    if (!object) {
        setScriptError(TYKeySpecifierEvaluationScriptError, TYViewTypesLocalized("Unable to evaluate argument specifier"));
        return {};
    }
    object->setValue(evaluatedArgument("Value"), keySpecifier_->key());
    return {};
}

} // namespace zk
