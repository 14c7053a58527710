// Values of nodes: keys answered by the model object, summaries computed
// over children and cached, the observation of model key paths that
// summaries and arrangement depend on, and check states.

#include "DataTypes/Summaries/TYSummaryComputation.h"
#include "DataTypes/TYFrameworkExtensions.h"
#include "DataTypes/TYPopulation.h"
#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNode.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

Value TYTreeNode::valueForKey(std::string_view key) const
{
    if (TYIsSummaryKey(key)) {
        auto* self = const_cast<TYTreeNode*>(this);
        const std::string summaryKey(key);
        if (summaryValues_) {
            if (auto found = summaryValues_->find(summaryKey); found != summaryValues_->end())
                return found->second;
        }
        TYTreeController* controller = this->controller();
        TYSummaryComputation* computation = controller ? controller->summaryComputationForKey(key) : nullptr;
        if (!computation)
            return {};
        return self->performSummaryComputation(*computation);
    }
    if (key == "childNodes") {
        ValueArray nodes;
        if (childNodes_) {
            for (const Ref<TYTreeNode>& node : *childNodes_)
                nodes.push_back(Value(Ref<Object>(node)));
        }
        return Value(std::move(nodes));
    }
    return VFObject::valueForKey(key);
}

void TYTreeNode::setValue(const Value& value, std::string_view forKey)
{
    if (TYIsSummaryKey(forKey)) {
        setValueForUndefinedKey(value, forKey);
        return;
    }
    VFObject::setValue(value, forKey);
}

Value TYTreeNode::valueForUndefinedKey(std::string_view key) const
{
    return representedObject_ ? representedObject_->valueForKeyPath(key) : Value();
}

void TYTreeNode::setValueForUndefinedKey(const Value& value, std::string_view key)
{
    if (!TYIsSummaryKey(key)) {
        if (representedObject_)
            representedObject_->setValue(value, key);
        return;
    }
    TYTreeController* controller = this->controller();
    TYSummaryComputation* computation = controller ? controller->summaryComputationForKey(key) : nullptr;
    if (!computation)
        return;
    loadChildNodesIfNeeded();
    if (childNodes_->empty() && hiddenChildNodes_.empty()) {
        if (representedObject_)
            representedObject_->setValue(value, computation->modelKeyPath());
        return;
    }
    if (!computation->summary().shouldPropagateParentValuesToChildren()) {
        ZK_NOT_REACHED("a summary value set on a parent whose summary does not pass values down");
        return;
    }
    // Down to the leaves, with an explicit stack.
    std::vector<Ref<TYTreeNode>> stack = childNodesIncludingHidden();
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        const TYTreeNodes& children = node->childNodes();
        if (children.empty() && node->hiddenChildNodes_.empty()) {
            if (node->representedObject_)
                node->representedObject_->setValue(value, computation->modelKeyPath());
            continue;
        }
        TYTreeNodes below = node->childNodesIncludingHidden();
        stack.insert(stack.end(), below.rbegin(), below.rend());
    }
}

Value TYTreeNode::performSummaryComputation(const TYSummaryComputation& computation)
{
    TYTreeController* controller = this->controller();
    const bool visibleOnly = controller && controller->summariesIncludeVisibleNodesOnly();
    const std::string& key = computation.key();
    // Children's values first, bottom up with an explicit stack, so that
    // reading a summary never recurses once per level.
    struct Frame {
        Ref<TYTreeNode> node;
        bool childrenDone;
    };
    auto childrenOf = [visibleOnly](TYTreeNode& node) {
        node.loadChildNodesIfNeeded();
        return visibleOnly ? *node.childNodes_ : node.childNodesIncludingHidden();
    };
    auto compute = [&](TYTreeNode& node, const TYTreeNodes& children) {
        Value value;
        if (!children.empty()) {
            std::vector<Ref<VFObject>> objects(children.begin(), children.end());
            value = computation.summary().summarizedValueForObject(node, key, computation.modelKeyPath(), objects);
        } else if (node.representedObject_) {
            value = node.representedObject_->valueForKeyPath(computation.modelKeyPath());
        }
        if (!node.summaryValues_)
            node.summaryValues_ = std::make_unique<std::unordered_map<std::string, Value>>();
        (*node.summaryValues_)[key] = value;
        return value;
    };
    std::vector<Frame> stack{{Ref<TYTreeNode>(this), false}};
    Value result;
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        const TYTreeNodes children = childrenOf(*frame.node);
        if (frame.childrenDone) {
            Value value = compute(*frame.node, children);
            if (frame.node.get() == this)
                result = std::move(value);
            continue;
        }
        stack.push_back({frame.node, true});
        for (const Ref<TYTreeNode>& child : children) {
            if (!child->hasCachedSummaryValue(key))
                stack.push_back({child, false});
        }
    }
    return result;
}

void TYTreeNode::recursivelyPerformSummaryComputation(const TYSummaryComputation& computation)
{
    const std::string& key = computation.key();
    // Post-order: every child before its parent.
    std::vector<std::pair<Ref<TYTreeNode>, bool>> stack{{Ref<TYTreeNode>(this), false}};
    while (!stack.empty()) {
        auto [node, childrenDone] = std::move(stack.back());
        stack.pop_back();
        if (!childrenDone) {
            stack.push_back({node, true});
            for (const Ref<TYTreeNode>& child : node->childNodesIncludingHidden())
                stack.push_back({child, false});
            node->loadChildNodesIfNeeded();
            continue;
        }
        if (!node->hasCachedSummaryValue(key))
            continue;
        const Value old = (*node->summaryValues_)[key];
        node->summaryValues_->erase(key);
        const Value fresh = node->performSummaryComputation(computation);
        if (fresh == old) {
            (*node->summaryValues_)[key] = old;
            continue;
        }
        (*node->summaryValues_)[key] = old;
        node->willChangeValueForKey(key);
        (*node->summaryValues_)[key] = fresh;
        node->didChangeValueForKey(key);
    }
}

void TYTreeNode::invalidateLocalAndAncestorSummaryForSummaryKey(const std::string& summaryKey)
{
    std::vector<Ref<TYTreeNode>> chain;
    for (TYTreeNode* node = this; node; node = node->parentNode())
        chain.push_back(Ref<TYTreeNode>(node));
    for (const Ref<TYTreeNode>& node : chain)
        node->willChangeValueForKey(summaryKey);
    for (const Ref<TYTreeNode>& node : chain) {
        if (node->summaryValues_)
            node->summaryValues_->erase(summaryKey);
    }
    for (const Ref<TYTreeNode>& node : chain) {
        node->didChangeValueForKey(summaryKey);
        const auto& keys = node->rearrangementKeys_;
        if (std::find(keys.begin(), keys.end(), summaryKey) != keys.end())
            node->setNeedsArrangement();
    }
}

void TYTreeNode::invalidateLocalAndAncestorSummaryForAllKeys()
{
    TYTreeController* controller = this->controller();
    if (!controller)
        return;
    std::vector<Ref<TYTreeNode>> chain;
    for (TYTreeNode* node = this; node; node = node->parentNode())
        chain.push_back(Ref<TYTreeNode>(node));
    std::vector<std::string> keys;
    controller->eachSummaryComputation([&keys](TYSummaryComputation& c) { keys.push_back(c.key()); });
    for (const Ref<TYTreeNode>& node : chain) {
        if (node->hasObservers())
            for (const std::string& key : keys)
                node->willChangeValueForKey(key);
    }
    for (const Ref<TYTreeNode>& node : chain)
        node->summaryValues_.reset();
    for (const Ref<TYTreeNode>& node : chain) {
        if (node->hasObservers())
            for (const std::string& key : keys)
                node->didChangeValueForKey(key);
    }
}

void TYTreeNode::treeControllerAddedFirstSummaryDependingOnModelKeyPath(const std::string& modelKeyPath)
{
    applyToExistingNodesIncludingHidden([&modelKeyPath](TYTreeNode& node) { node.startObservingModelKeyPath(modelKeyPath); });
}

void TYTreeNode::treeControllerRemovedSummaryKey(const std::string& summaryKey, const std::string* lastForModelKeyPath)
{
    applyToExistingNodesIncludingHidden([&](TYTreeNode& node) {
        if (lastForModelKeyPath)
            node.endObservingModelKeyPath(*lastForModelKeyPath);
        if (node.summaryValues_) {
            node.summaryValues_->erase(summaryKey);
            if (node.summaryValues_->empty())
                node.summaryValues_.reset();
        }
    });
}

void TYTreeNode::applyToExistingNodesIncludingHidden(const std::function<void(TYTreeNode&)>& block)
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        block(*node);
        if (node->childNodes_)
            stack.insert(stack.end(), node->childNodes_->begin(), node->childNodes_->end());
        stack.insert(stack.end(), node->hiddenChildNodes_.begin(), node->hiddenChildNodes_.end());
    }
}

// --- Observation of model key paths, counted: one observer per key path
// however many summaries, rearrangement keys and observers need it.

void TYTreeNode::startObservingModelKeyPath(const std::string& keyPath)
{
    Observation& observation = modelObservations_[keyPath];
    if (observation.count++ == 0 && representedObject_) {
        observation.token = representedObject_->addObserver(
            [this, keyPath](const KeyValueChangeInfo& info) { modelKeyPathChanged(keyPath, info.isPrior); }, keyPath,
            KeyValueObservingOptionPrior);
    }
}

void TYTreeNode::endObservingModelKeyPath(const std::string& keyPath)
{
    auto found = modelObservations_.find(keyPath);
    if (found == modelObservations_.end())
        return;
    if (--found->second.count > 0)
        return;
    if (found->second.token && representedObject_)
        representedObject_->removeObserver(found->second.token);
    modelObservations_.erase(found);
}

void TYTreeNode::modelKeyPathChanged(const std::string& keyPath, bool prior)
{
    if (!flags_.inTree || flags_.clearingChildrenBinding)
        return;
    if (prior) {
        willChangeValueForKey(keyPath);
        return;
    }
    Ref<TYTreeNode> keepAlive(this);
    bool rearrange = std::find(rearrangementKeys_.begin(), rearrangementKeys_.end(), keyPath) != rearrangementKeys_.end();
    if (TYTreeController* controller = this->controller()) {
        if (const auto* computations = controller->summaryComputationsForModelKeyPath(keyPath)) {
            const auto copy = *computations;
            for (const Ref<TYSummaryComputation>& computation : copy) {
                invalidateLocalAndAncestorSummaryForSummaryKey(computation->key());
                if (std::find(rearrangementKeys_.begin(), rearrangementKeys_.end(), computation->key()) !=
                    rearrangementKeys_.end())
                    rearrange = true;
            }
        }
    }
    if (rearrange) {
        setNeedsArrangement();
        if (TYTreeNode* parent = parentNode())
            parent->setNeedsArrangement();
    }
    didChangeValueForKey(keyPath);
}

// --- Check states

unsigned TYTreeNode::stateForKeyPath(const std::string& keyPath) const
{
    const Value value = valueForKeyPath(keyPath);
    auto* population = dynamic_cast<TYPopulation*>(value.objectValue().get());
    return population ? population->populationState() : TYPopulationStateMixed;
}

void TYTreeNode::setState(unsigned state, const std::string& forKeyPath)
{
    Ref<TYPopulation> population = TYPopulation::newPopulationWithState(state);
    setStatePopulation(population ? Value(Ref<Object>(population)) : Value(), forKeyPath);
}

void TYTreeNode::setStatePopulation(const Value& population, const std::string& keyPath)
{
    TYTreeController* controller = this->controller();
    std::string modelKeyPath = keyPath;
    bool summarised = false;
    if (TYSummaryComputation* computation = controller ? controller->summaryComputationForKey(keyPath) : nullptr) {
        modelKeyPath = computation->modelKeyPath();
        summarised = true;
    } else if (controller) {
        summarised = controller->summaryComputationsForModelKeyPath(keyPath) != nullptr;
    }
    auto* p = dynamic_cast<TYPopulation*>(population.objectValue().get());
    if (!summarised || !p || p->populationState() == TYPopulationStateNone || childNodes().empty()) {
        setValue(population, modelKeyPath);
        return;
    }
    if (stateForKeyPath(modelKeyPath) == TYPopulationStateNone)
        setValue(Value(), modelKeyPath);
    // Down through visible children whose state is not none, to the leaves.
    std::vector<Ref<TYTreeNode>> stack(childNodes().begin(), childNodes().end());
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        if (node->stateForKeyPath(modelKeyPath) == TYPopulationStateNone)
            continue;
        const TYTreeNodes& children = node->childNodes();
        if (children.empty())
            node->setValue(population, modelKeyPath);
        else
            stack.insert(stack.end(), children.begin(), children.end());
    }
}

bool TYTreeNode::matchesStringSearchTerm(const std::string& term, std::string_view forKey) const
{
    return TYValueMatchesStringSearchTerm(valueForKey(forKey), term);
}

} // namespace zk
