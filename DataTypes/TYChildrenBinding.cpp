#include "DataTypes/TYChildrenBinding.h"

#include "DataTypes/TYTreeNode.h"

namespace zk {

TYChildrenBinding::TYChildrenBinding(Ref<VFObject> source, std::string sourceKeyPath, TYTreeNode* destination)
    : source_(std::move(source)), sourceKeyPath_(std::move(sourceKeyPath)), destination_(destination)
{
    // Old and new values carry the members that leave or enter a set.
    token_ = source_->addObserver([this](const KeyValueChangeInfo& info) { changed(info); }, sourceKeyPath_,
                                  KeyValueObservingOptionOld | KeyValueObservingOptionNew);
}

void TYChildrenBinding::propagateCurrentValue()
{
    destination_->setModelChildren(currentValue());
}

void TYChildrenBinding::invalidate()
{
    if (token_)
        source_->removeObserver(std::exchange(token_, 0));
}

void TYChildrenBinding::changed(const KeyValueChangeInfo& info)
{
    if (info.isPrior)
        return;
    // Hold the node while it changes: its parent may drop it meanwhile.
    Ref<TYTreeNode> node(destination_);
    switch (info.kind) {
    case KeyValueChange::Insertion:
        if (info.newValue.isArray()) {
            node->addModelChildren(info.newValue.arrayValue());
            return;
        }
        break;
    case KeyValueChange::Removal:
        if (info.oldValue.isArray()) {
            node->removeModelChildren(info.oldValue.arrayValue());
            return;
        }
        break;
    default:
        break;
    }
    propagateCurrentValue();
}

} // namespace zk
