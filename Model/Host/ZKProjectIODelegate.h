#pragma once
// Whoever keeps the expansion of rows and notes while a plan is written or
// read in the legacy property-list form: a window answers while writing, a
// window state collects the flags while reading.

namespace zk {

class ZKProjectItem;

class ZKProjectIODelegateProtocol {
public:
    virtual ~ZKProjectIODelegateProtocol() = default;

    // Whether the item's row is expanded.
    virtual bool itemIsExpanded(const ZKProjectItem& item) const = 0;
    virtual void setItem(ZKProjectItem& item, bool isExpanded) = 0;
    // Whether the item's note is shown.
    virtual bool itemNoteIsExpanded(const ZKProjectItem& item) const = 0;
    virtual void setItemNoteIsExpanded(ZKProjectItem& item, bool noteIsExpanded) = 0;
};

} // namespace zk
