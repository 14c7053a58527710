#pragma once
// The pasteboard contract of a tree controller: which types a tree writes
// and reads, and the copying and pasting of whole nodes. A host controller
// that knows its model objects adopts TYTreePasteboardSupport beside
// TYTreeController and overrides what it supports; a controller that adopts
// nothing writes and reads nothing, so its outline offers no copy or paste
// of nodes.
//
// Callers go through the TY...(controller, ...) functions, which answer the
// base behaviour for controllers without the contract.
//
// Calling order: a copy takes its types from writablePasteboardTypesForNodes
// of the (top) nodes, declares them on the pasteboard, then calls copyNodes
// once. A paste or drop calls pasteItems once with the target location. A
// hovering drag asks draggingLocation, then allowedDragOperations.

#include "DataTypes/TYTreeNode.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "Platform/Foundation/Error.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

class TYDraggingInfo;
class TYPasteboard;
class TYTreeController;

using TYPasteboardTypes = std::vector<std::string>;

class TYTreePasteboardSupport {
public:
    virtual TYPasteboardTypes acceptedPasteboardTypesForLocation(const TYTreeNodeInsertionLocation&) { return {}; }
    // In the order in which they are offered.
    virtual TYPasteboardTypes writablePasteboardTypes() { return {}; }
    // Whether writablePasteboardTypes() holds the type; the node is not
    // looked at.
    virtual bool canCopyNodeToPasteboard(TYTreeNode& node, const std::string& type);
    virtual bool copyNodes(const TYTreeNodes& nodes, TYPasteboard& pasteboard, const TYPasteboardTypes& types,
                           Error* error);
    // The pasted items, or nullopt with an error.
    virtual std::optional<ValueArray> pasteItemsFromPasteboard(TYPasteboard& pasteboard, TYDraggingInfo* draggingInfo,
                                                               const TYTreeNodeInsertionLocation& location,
                                                               bool discardStyles, Error* error);
    virtual unsigned allowedDragOperations(TYDraggingInfo* info, unsigned fromOperations,
                                           const TYTreeNodeInsertionLocation& proposedLocation);
    virtual Ref<TYTreeNodeInsertionLocation> draggingLocation(TYDraggingInfo* info,
                                                              Ref<TYTreeNodeInsertionLocation> forLocation);

protected:
    ~TYTreePasteboardSupport() = default;
};

// The contract of a controller, or null when it adopts none.
TYTreePasteboardSupport* TYPasteboardSupport(TYTreeController& controller);

TYPasteboardTypes TYAcceptedPasteboardTypes(TYTreeController& controller, const TYTreeNodeInsertionLocation& location);
// The types accepted at the shared empty location.
TYPasteboardTypes TYAcceptedPasteboardTypes(TYTreeController& controller);
TYPasteboardTypes TYWritablePasteboardTypes(TYTreeController& controller);
// The writable types, in their order, to which at least one of the nodes
// can be copied; empty for no nodes.
TYPasteboardTypes TYWritablePasteboardTypesForNodes(TYTreeController& controller, const TYTreeNodes& nodes);
// False without an error when the controller cannot copy.
bool TYCopyNodesToPasteboard(TYTreeController& controller, const TYTreeNodes& nodes, TYPasteboard& pasteboard,
                             const TYPasteboardTypes& types, Error* error);
// Nullopt with TYViewTypesNoPastingSupportError when the controller cannot
// paste.
std::optional<ValueArray> TYPasteItemsFromPasteboard(TYTreeController& controller, TYPasteboard& pasteboard,
                                                     TYDraggingInfo* draggingInfo,
                                                     const TYTreeNodeInsertionLocation& location, bool discardStyles,
                                                     Error* error);

} // namespace zk
