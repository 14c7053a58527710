#include "Ravlet/Console/CompletionRow.h"

#include "Ravlet/Console/SourceTheme.h"

namespace zk::Ravlet {

void CompletionRow::setSelected(bool selected)
{
    selected_ = selected;
    if (needsDisplay_)
        needsDisplay_(bounds_);
}

std::optional<CompletionRow::SelectionFill> CompletionRow::selectionFill(const RectValue& rect,
                                                                          bool hasCurrentContext) const
{
    if (!selected_)
        return std::nullopt;
    return SelectionFill{rect, SourceTheme::currentTheme()->colors().selectionFill, !hasCurrentContext};
}

} // namespace zk::Ravlet
