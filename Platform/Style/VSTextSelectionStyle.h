#pragma once
// The style of a text selection as the style inspector edits it, with the
// name under which the inspector shows the selection.

#include "Platform/Style/VSStyle.h"

namespace zk {

class VSTextSelectionStyle final : public VSStyle {
public:
    VSTextSelectionStyle(VSStyleContext* context, std::string selectionName)
        : VSStyle(context), selectionName_(std::move(selectionName)) {}

    const std::string& selectionName() const { return selectionName_; }

private:
    std::string selectionName_;
};

} // namespace zk
