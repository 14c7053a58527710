#pragma once
// Keeps a node's children in step with its model object's children: reads
// the children key of the model object into the node's model children, and
// turns later changes of that key into additions, removals or a full
// replacement. Owned by the node; stops observing when invalidated or
// destroyed.

#include "Platform/Foundation/VFObject.h"

#include <string>

namespace zk {

class TYTreeNode;

class TYChildrenBinding {
public:
    TYChildrenBinding(Ref<VFObject> source, std::string sourceKeyPath, TYTreeNode* destination);
    ~TYChildrenBinding() { invalidate(); }
    TYChildrenBinding(const TYChildrenBinding&) = delete;
    TYChildrenBinding& operator=(const TYChildrenBinding&) = delete;

    VFObject& sourceObject() const { return *source_; }
    const std::string& sourceKeyPath() const { return sourceKeyPath_; }
    Value currentValue() const { return source_->valueForKey(sourceKeyPath_); }
    void propagateCurrentValue();
    void invalidate();

private:
    void changed(const KeyValueChangeInfo& info);

    Ref<VFObject> source_;
    std::string sourceKeyPath_;
    TYTreeNode* destination_;
    KeyValueObserverToken token_ = 0;
};

} // namespace zk
