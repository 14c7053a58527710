#pragma once
// The owner of a style: the model object whose look the style is (a task,
// a resource, the project for its named styles). A style has at most one
// owner, held weakly with a container key (the owner's name for the style,
// "style" for items). The owner hears every change of the style itself (its
// own attributes, cascade and inherited named styles), so that it can
// announce its own "style" change; changes of styles further up the cascade
// go to listeners only.

#include "Platform/Style/VSStyleListener.h"

namespace zk {

class VSStyleOwner : public VSStyleListener {
protected:
    ~VSStyleOwner() = default;
};

} // namespace zk
