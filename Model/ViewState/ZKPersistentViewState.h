#pragma once
// The saved outline part shared by the task, resource and calendar views:
// the divider between outline and chart, the outline's visible area, the
// shown columns in order and every known column's width, and the rows that
// are expanded, show their note, or were selected when the filter was
// applied. Rows are kept by their item identifier strings ("t12", "r3"), so
// a state outlives the objects it describes.
//
// The states are plain value objects: a view controller fills one from its
// live view before a save and applies one after an open; the window state
// owns the states of its views. The subclasses add the chart settings and
// name the element that the window state opens for them; this class writes
// and reads only the contents of that element.

#include "Model/Host/ZKProjectIODelegate.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// A rectangle in view or screen coordinates (points).
struct ZKRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ZKRect&) const = default;
};

// Sets the attributes "x", "y", "w", "h" of the document's top element.
void ZKWriteAttributesXMLFromRect(VFXMLDocument& document, const ZKRect& rect);
// The rectangle of the attributes "x", "y", "w", "h" of the element the
// cursor stands in; the zero rectangle unless all four are present.
ZKRect ZKReadRectFromCursor(const VFXMLCursor& cursor);
// The rectangle of an older document's rectangle text ("{{x, y}, {w, h}}"):
// the first four decimal numbers in the text, missing ones 0.
ZKRect ZKRectFromString(std::string_view text);

class ZKPersistentViewState : public VFObject, public XMLArchiving, public ZKProjectIODelegateProtocol {
public:
    using IDRefSet = std::set<std::string, std::less<>>;
    using ColumnWidths = std::map<std::string, float, std::less<>>;
    using ColumnIdentifiers = std::vector<std::string>;

    ZKPersistentViewState();
    ~ZKPersistentViewState() override;

    // The base class names no element: logs "NOTREACHED" and answers "".
    std::string xmlElementName() const override;
    // Write and read the contents of the element that the caller pushed or
    // opened. The attachment context is not used.
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;
    // Called at the end of the base writer and reader; the base does nothing
    // and answers true.
    virtual bool writeViewSettingsXML(VFXMLDocument& document, Error* error);
    virtual bool readViewSettingsXML(VFXMLCursor& cursor, Error* error);

    // --- Row bookkeeping by the item's idRefString. Setting false on a set
    // never made leaves it absent.
    bool itemIsExpanded(const ZKProjectItem& item) const override;
    void setItem(ZKProjectItem& item, bool isExpanded) override;
    bool itemNoteIsExpanded(const ZKProjectItem& item) const override;
    void setItemNoteIsExpanded(ZKProjectItem& item, bool noteIsExpanded) override;
    bool itemIsSelectedAtTimeOfFiltering(const ZKProjectItem& item) const;
    void setItemIsSelectedAtTimeOfFiltering(ZKProjectItem& item, bool isSelected);

    // Takes the display-property dictionary an older document stored for
    // this view.
    virtual void setDisplayProperties(const ValueDictionary& displayProperties);

    // --- Fields; the collections are absent until set or read.
    const std::optional<float>& splitViewDividerPosition() const { return splitViewDividerPosition_; }
    void setSplitViewDividerPosition(std::optional<float> position) { splitViewDividerPosition_ = position; }
    const ZKRect& outlineViewVisibleRect() const { return outlineViewVisibleRect_; }
    void setOutlineViewVisibleRect(const ZKRect& rect) { outlineViewVisibleRect_ = rect; }
    const std::optional<ColumnWidths>& columnWidthsByIdentifier() const { return columnWidthsByIdentifier_; }
    void setColumnWidthsByIdentifier(std::optional<ColumnWidths> widths) { columnWidthsByIdentifier_ = std::move(widths); }
    const std::optional<ColumnIdentifiers>& activeColumnIdentifiers() const { return activeColumnIdentifiers_; }
    void setActiveColumnIdentifiers(std::optional<ColumnIdentifiers> identifiers)
    {
        activeColumnIdentifiers_ = std::move(identifiers);
    }
    const std::optional<IDRefSet>& expandedItemsIDRefsSet() const { return expandedItemsIDRefsSet_; }
    void setExpandedItemsIDRefsSet(std::optional<IDRefSet> set) { expandedItemsIDRefsSet_ = std::move(set); }
    const std::optional<IDRefSet>& expandedItemNoteIDRefsSet() const { return expandedItemNoteIDRefsSet_; }
    void setExpandedItemNoteIDRefsSet(std::optional<IDRefSet> set) { expandedItemNoteIDRefsSet_ = std::move(set); }
    const std::optional<IDRefSet>& selectedItemsAtFilterTimeIDRefsSet() const
    {
        return selectedItemsAtFilterTimeIDRefsSet_;
    }
    void setSelectedItemsAtFilterTimeIDRefsSet(std::optional<IDRefSet> set)
    {
        selectedItemsAtFilterTimeIDRefsSet_ = std::move(set);
    }

private:
    std::optional<float> splitViewDividerPosition_;
    ZKRect outlineViewVisibleRect_;
    std::optional<ColumnWidths> columnWidthsByIdentifier_;
    std::optional<ColumnIdentifiers> activeColumnIdentifiers_;
    std::optional<IDRefSet> expandedItemsIDRefsSet_;
    std::optional<IDRefSet> expandedItemNoteIDRefsSet_;
    std::optional<IDRefSet> selectedItemsAtFilterTimeIDRefsSet_;
};

} // namespace zk
