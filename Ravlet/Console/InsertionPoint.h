#pragma once
// Where typed text goes in the console's input: the caret's position when
// the selection is one empty range, and nowhere when text is selected or
// there are several carets.

#include <cstddef>
#include <optional>
#include <vector>

namespace zk::Ravlet {

struct SelectedRange {
    size_t location = 0;
    size_t length = 0;
};

inline std::optional<size_t> insertionPoint(const std::vector<SelectedRange>& selectedRanges)
{
    if (selectedRanges.size() != 1 || selectedRanges.front().length != 0)
        return std::nullopt;
    return selectedRanges.front().location;
}

} // namespace zk::Ravlet
