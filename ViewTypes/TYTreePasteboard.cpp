#include "ViewTypes/TYTreePasteboard.h"

#include "DataTypes/TYTreeController.h"
#include "ViewTypes/TYViewTypesError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace zk {

namespace {

std::string shortDescription(const TYTreeController& controller)
{
    // The dynamic class name, demangled.
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(controller).name(), nullptr, nullptr, &status);
    std::string className = status == 0 && name ? name : typeid(controller).name();
    std::free(name);
    if (className.starts_with("zk::"))
        className.erase(0, 4);
    char text[64];
    std::snprintf(text, sizeof text, ": %p>", static_cast<const void*>(&controller));
    return "<" + className + text;
}

bool failNoPasting(TYTreeController& controller, Error* error)
{
    std::string message = TYViewTypesLocalized("No pasting support implemented for %@");
    message.replace(message.find("%@"), 2, shortDescription(controller));
    return TYViewTypesFail(error, TYViewTypesNoPastingSupportError, std::move(message));
}

} // namespace

bool TYTreePasteboardSupport::canCopyNodeToPasteboard(TYTreeNode&, const std::string& type)
{
    const TYPasteboardTypes types = writablePasteboardTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool TYTreePasteboardSupport::copyNodes(const TYTreeNodes&, TYPasteboard&, const TYPasteboardTypes&, Error*)
{
    return false;
}

std::optional<ValueArray> TYTreePasteboardSupport::pasteItemsFromPasteboard(TYPasteboard&, TYDraggingInfo*,
                                                                            const TYTreeNodeInsertionLocation&, bool,
                                                                            Error* error)
{
    if (auto* controller = dynamic_cast<TYTreeController*>(this))
        failNoPasting(*controller, error);
    return std::nullopt;
}

unsigned TYTreePasteboardSupport::allowedDragOperations(TYDraggingInfo*, unsigned fromOperations,
                                                        const TYTreeNodeInsertionLocation&)
{
    return fromOperations;
}

Ref<TYTreeNodeInsertionLocation> TYTreePasteboardSupport::draggingLocation(TYDraggingInfo*,
                                                                           Ref<TYTreeNodeInsertionLocation> forLocation)
{
    return forLocation;
}

TYTreePasteboardSupport* TYPasteboardSupport(TYTreeController& controller)
{
    return dynamic_cast<TYTreePasteboardSupport*>(&controller);
}

TYPasteboardTypes TYAcceptedPasteboardTypes(TYTreeController& controller, const TYTreeNodeInsertionLocation& location)
{
    TYTreePasteboardSupport* support = TYPasteboardSupport(controller);
    return support ? support->acceptedPasteboardTypesForLocation(location) : TYPasteboardTypes();
}

TYPasteboardTypes TYAcceptedPasteboardTypes(TYTreeController& controller)
{
    return TYAcceptedPasteboardTypes(controller, *TYTreeNodeInsertionLocation::none());
}

TYPasteboardTypes TYWritablePasteboardTypes(TYTreeController& controller)
{
    TYTreePasteboardSupport* support = TYPasteboardSupport(controller);
    return support ? support->writablePasteboardTypes() : TYPasteboardTypes();
}

TYPasteboardTypes TYWritablePasteboardTypesForNodes(TYTreeController& controller, const TYTreeNodes& nodes)
{
    TYTreePasteboardSupport* support = TYPasteboardSupport(controller);
    TYPasteboardTypes types;
    if (!support || nodes.empty())
        return types;
    for (const std::string& type : support->writablePasteboardTypes()) {
        if (std::any_of(nodes.begin(), nodes.end(),
                        [&](const Ref<TYTreeNode>& node) { return support->canCopyNodeToPasteboard(*node, type); }))
            types.push_back(type);
    }
    return types;
}

bool TYCopyNodesToPasteboard(TYTreeController& controller, const TYTreeNodes& nodes, TYPasteboard& pasteboard,
                             const TYPasteboardTypes& types, Error* error)
{
    TYTreePasteboardSupport* support = TYPasteboardSupport(controller);
    return support && support->copyNodes(nodes, pasteboard, types, error);
}

std::optional<ValueArray> TYPasteItemsFromPasteboard(TYTreeController& controller, TYPasteboard& pasteboard,
                                                     TYDraggingInfo* draggingInfo,
                                                     const TYTreeNodeInsertionLocation& location, bool discardStyles,
                                                     Error* error)
{
    if (TYTreePasteboardSupport* support = TYPasteboardSupport(controller))
        return support->pasteItemsFromPasteboard(pasteboard, draggingInfo, location, discardStyles, error);
    failNoPasting(controller, error);
    return std::nullopt;
}

} // namespace zk
