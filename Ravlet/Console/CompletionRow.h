#pragma once
// A row of the console's completion suggestions list, without its view: its
// selection state, the redraw that a change of selection asks for, and the
// fill with which the row draws its selection. The window library's row
// view holds one and paints what it answers; the one suggestions window
// controller of the process is made on first use there.

#include "Ravlet/API/Geometry.h"
#include "Ravlet/API/VAColor.h"

#include <functional>
#include <optional>

namespace zk::Ravlet {

class CompletionRow {
public:
    // Asked to redraw a part of the row (in the row's coordinates).
    using DisplayRequest = std::function<void(const RectValue& rect)>;

    explicit CompletionRow(DisplayRequest needsDisplay) : needsDisplay_(std::move(needsDisplay)) {}

    const RectValue& bounds() const { return bounds_; }
    void setBounds(const RectValue& bounds) { bounds_ = bounds; }

    bool isSelected() const { return selected_; }
    // Stores the state and asks to redraw the whole row, also when the state
    // does not change (the list relies on it to repaint a row it reselects).
    void setSelected(bool selected);

    // How the selection is painted into `rect`: the source theme's selection
    // fill, composited with the current graphics context's operation, or
    // with source-over when no context is current.
    struct SelectionFill {
        RectValue rect;
        Ref<VAColor> color;
        bool sourceOver;
    };
    // None for an unselected row, which draws nothing here.
    std::optional<SelectionFill> selectionFill(const RectValue& rect, bool hasCurrentContext) const;

private:
    DisplayRequest needsDisplay_;
    RectValue bounds_;
    bool selected_ = false;
};

} // namespace zk::Ravlet
