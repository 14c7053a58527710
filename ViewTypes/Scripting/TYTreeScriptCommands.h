#pragma once
// The script commands of trees: select, set of the selected trees, copy of
// nodes to a pasteboard, paste from one, and saving pasteboard contents to
// a file; and the mapping of nodes and model objects that a script names to
// nodes of a tree.

#include "DataTypes/TYTreeNode.h"
#include "ViewTypes/Scripting/TYScriptObjects.h"

#include <optional>

namespace zk {

class TYPasteboard;
class TYTreeController;

// The pasteboard of a "PasteboardName" argument: the named one, or the
// general one when it is missing or empty.
using TYPasteboardLookup = std::function<Ref<TYPasteboard>(const std::string& name)>;
// Replaces the lookup (in-memory pasteboards by default).
void TYSetPasteboardLookup(TYPasteboardLookup lookup);
Ref<TYPasteboard> TYPasteboardForName(const Value& name);

// "Tree" (a node), "Items", "Types" (optional), "PasteboardName".
class TYPasteboardCopyScriptCommand : public TYScriptCommand {
public:
    TYPasteboardCopyScriptCommand() : TYScriptCommand("copy") {}
    TYTreeController* treeControllerForCopy();
    std::optional<ValueArray> objectsToCopy() { return collectFlattenedObjects(argument("Items")); }
    Value performDefaultImplementation() override;
};

// "Location" (a positional specifier), "PasteboardName".
class TYPasteboardPasteScriptCommand : public TYScriptCommand {
public:
    TYPasteboardPasteScriptCommand() : TYScriptCommand("paste") {}
    Value performDefaultImplementation() override;
};

// "Type", "File" (a file URL string), "PasteboardName".
class TYPasteboardSaveScriptCommand : public TYScriptCommand {
public:
    TYPasteboardSaveScriptCommand() : TYScriptCommand("save") {}
    Value performDefaultImplementation() override;
};

namespace TYTreeControllerScripting {

// Every entry's nodes in this tree, the last entry's first, each node once;
// nullopt after setting the command's error.
std::optional<TYTreeNodes> collectNodesFromNodesOrObjects(TYTreeController& controller, const ValueArray& entries,
                                                          TYScriptCommand& command);
std::optional<TYTreeNodes> collectNodeParameters(TYTreeController& controller, TYScriptCommand& command);
Value handleSelectScriptCommand(TYTreeController& controller, TYSelectScriptCommand& command);
Value handleSelectCommandWithNodesOrObjects(TYTreeController& controller, const ValueArray& entries,
                                            TYScriptCommand& command);
Value handleSetScriptCommand(TYTreeController& controller, TYSetScriptCommand& command);
Value handleCopyScriptCommand(TYTreeController& controller, TYPasteboardCopyScriptCommand& command);
Value handlePasteScriptCommand(TYTreeController& controller, TYPasteboardPasteScriptCommand& command);

} // namespace TYTreeControllerScripting

} // namespace zk
