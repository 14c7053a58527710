// Editing operations of a tree controller. The controller does the tree
// side (which nodes form runs of siblings, where they go, what to select,
// expand and edit afterwards, which error to report); every change of the
// model goes through the hooks, which the base class refuses.

#include "DataTypes/TYSelection.h"
#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeEditor.h"
#include "DataTypes/TYTreeEditorPreferences.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {
namespace {

constexpr long kCouldNotMove = 2;
constexpr long kNothingDeletable = 3;
constexpr long kCannotGroup = 4;
constexpr long kAddLocationInvalid = 5;
constexpr long kNoLeafObject = 6;
constexpr long kNoSplit = 7;

bool failWith(Error* error, long code, std::string description, std::string suggestion = {})
{
    if (!error)
        return false;
    Error wrapped(TYDataTypesErrorDomain, code, std::move(description));
    if (!suggestion.empty())
        wrapped.userInfo["NSLocalizedRecoverySuggestion"] = std::move(suggestion);
    if (error->isSet())
        wrapped.userInfo["NSUnderlyingError"] = error->description();
    *error = std::move(wrapped);
    return false;
}

bool userCancelled(Error* error)
{
    if (!error)
        return false;
    Error wrapped("NSCocoaErrorDomain", 3072);
    if (error->isSet())
        wrapped.userInfo["NSUnderlyingError"] = error->description();
    *error = std::move(wrapped);
    return false;
}

bool expansionOf(TYTreeController& controller, TYTreeNode& node)
{
    TYTreeNodeExpansionState* state = controller.expansionState();
    return state && state->isNodeExpanded(node);
}

void expand(TYTreeController& controller, TYTreeNode& node)
{
    TYTreeNodeExpansionState* state = controller.expansionState();
    if (state && state->canNodeHaveExpansion(node, true))
        state->setNodeExpanded(node, true);
}

bool preferenceReturnShouldPossiblyIndent();

} // namespace

// --- Base hooks: a plain controller edits nothing.

Ref<VFObject> TYTreeController::addLeafObjectAtLocation(const TYTreeNodeInsertionLocation&)
{
    return nullptr;
}

Ref<VFObject> TYTreeController::addGroupObjectAtLocation(const TYTreeNodeInsertionLocation&)
{
    return nullptr;
}

bool TYTreeController::performMoveNodes(const TYTreeNodes&, const TYTreeNodeInsertionLocation&, Error* error)
{
    return userCancelled(error);
}

bool TYTreeController::performDeleteNodes(const TYTreeNodes&, Error* error)
{
    return userCancelled(error);
}

Ref<TYSelection> TYTreeController::performSplitSelection(const TYSelection&, bool, Error* error)
{
    failWith(error, kNoSplit, {});
    return nullptr;
}

Ref<TYTreeNodeInsertionLocation> TYTreeController::shouldInsertNodeAtLocation(TYTreeEditor*,
                                                                              Ref<TYTreeNodeInsertionLocation> location,
                                                                              TYTreeInsertionCommand)
{
    return location;
}

// --- Locations

Ref<TYTreeNodeInsertionLocation> TYTreeController::nodeInsertionLocation(TYTreeEditor* editor, TYTreeInsertionCommand command)
{
    using Location = TYTreeNodeInsertionLocation;
    TYTreeNode* root = rootNode_.get();
    if (!root)
        return Location::none();
    TYTreeNode* first = firstSelectedNode();
    TYTreeNode* last = lastSelectedNode();
    auto atEnd = [root] { return Location::locationWithParent(root, root->countOfChildNodes()); };
    Ref<Location> location;
    switch (command) {
    case TYTreeInsertionCommand::AddItem:
    case TYTreeInsertionCommand::AddEmptyGroup:
        if (!last)
            location = atEnd();
        else if (preferenceReturnShouldPossiblyIndent() && expansionOf(*this, *last))
            location = Location::locationWithParent(last, 0);
        else
            location = Location::locationWithParent(last->parentNode(), last->indexAmongSiblings() + 1);
        break;
    case TYTreeInsertionCommand::AddItemAbove:
        location = first ? Location::locationWithParent(first->parentNode(), first->indexAmongSiblings(),
                                                        TYTreeNodeInsertionDirectionUp)
                         : Location::locationWithParent(root, 0, TYTreeNodeInsertionDirectionUp);
        break;
    case TYTreeInsertionCommand::AddItemAndIndent:
        location = last ? Location::locationWithParent(last, 0) : atEnd();
        break;
    case TYTreeInsertionCommand::AddItemAndOutdent:
        if (last && last->parentNode() && !last->parentNode()->isRootNode()) {
            TYTreeNode* parent = last->parentNode();
            location = Location::locationWithParent(parent->parentNode(), parent->indexAmongSiblings() + 1);
        } else {
            location = atEnd();
        }
        break;
    case TYTreeInsertionCommand::Group:
        if (!first)
            return Location::none();
        location = Location::locationWithParent(first->parentNode(), first->indexAmongSiblings());
        break;
    case TYTreeInsertionCommand::GroupAllowingEmptySelection:
        location = first ? Location::locationWithParent(first->parentNode(), first->indexAmongSiblings()) : atEnd();
        break;
    }
    Ref<Location> answer = shouldInsertNodeAtLocation(editor, location, command);
    return answer ? answer : Location::none();
}

bool TYTreeController::canPerformNodeInsertion(TYTreeInsertionCommand command, TYTreeEditor* editor)
{
    return !nodeInsertionLocation(editor, command)->isNone();
}

bool TYTreeController::canPerformEdit(TYTreeMoveCommand command, const TYTreeNodes& sortedNodes, TYTreeEditor* editor)
{
    return applyToContiguousSiblings(nullptr, validatorFor(command), sortedNodes, editor, nullptr);
}

// --- Adding

Ref<VFObject> TYTreeController::addLeafObjectAfterNode(TYTreeNode& node)
{
    TYTreeNode* parent = node.parentNode();
    if (!parent)
        return nullptr;
    return addLeafObjectAtLocation(*TYTreeNodeInsertionLocation::locationWithParent(parent, parent->indexOfChildNode(&node)));
}

Ref<VFObject> TYTreeController::addLeafObjectAtEndOfChildrenOfNode(TYTreeNode& node)
{
    return addLeafObjectAtLocation(*TYTreeNodeInsertionLocation::locationWithParent(&node, node.countOfChildNodes()));
}

TYTreeNode* TYTreeController::addItemAtLocation(const TYTreeNodeInsertionLocation& location, TYTreeEditor* editor,
                                                Error* error)
{
    if (!location.isCurrentlyValid()) {
        failWith(error, kAddLocationInvalid, "A previous edit has made the add location invalid");
        return nullptr;
    }
    Ref<TYTreeNode> parent(location.parentNode());
    Ref<VFObject> object = addLeafObjectAtLocation(location);
    if (!object) {
        failWith(error, kNoLeafObject, "Unable to add leaf object");
        return nullptr;
    }
    if (editor)
        editor->flushQueuedNotifications();
    flushQueuedChanges();
    arrangeTree();
    if (TYTreeNode* node = parent->childNodeRepresentingObject(object.get()))
        return node;
    if (TYTreeNode* node = nodeForObject(object))
        return node;
    TYTreeNode* node = parent->addTransientChildObject(object);
    if (editor)
        editor->flushQueuedNotifications();
    return node;
}

// --- Grouping

bool TYTreeController::groupNodes(const TYTreeNodes& nodes, const Ref<TYTreeNodeInsertionLocation>& location,
                                  TYTreeEditor* editor, Error* error)
{
    nodesBeingGrouped_ = std::make_unique<TYTreeNodes>(nodes);
    insertionLocationForGroup_ = location;
    struct Clear {
        TYTreeController& c;
        ~Clear()
        {
            c.nodesBeingGrouped_.reset();
            c.insertionLocationForGroup_.reset();
        }
    } clear{*this};

    const TYTreeNodes top = TYTreeNode::topNodesForNodes(nodes);
    if (top.empty())
        return failWith(error, kCannotGroup, "No nodes supplied for group.");
    if (editor)
        editor->startQueuingNotifications();
    Ref<TYTreeNode> parent(location->parentNode());
    Ref<VFObject> group = addGroupObjectAtLocation(*location);
    if (!group)
        return failWith(error, kCannotGroup, "Cannot create group.");
    if (editor)
        editor->flushQueuedNotifications();
    flushQueuedChanges();
    arrangeTree();
    TYTreeNode* groupNode = parent ? parent->childNodeRepresentingObject(group.get()) : nullptr;
    if (!groupNode && parent)
        groupNode = parent->addTransientChildObject(group);
    if (!groupNode) {
        ZK_NOT_REACHED("no node for a new group");
        return failWith(error, kCannotGroup, "Cannot create group.");
    }
    Ref<TYTreeNode> keep(groupNode);
    if (editor)
        editor->selectNode(*groupNode);
    if (!moveNodes(top, *TYTreeNodeInsertionLocation::locationWithParent(groupNode, 0), error))
        return false;
    arrangeTree();
    // The move may have rebuilt the group's node.
    if (!groupNode->inTree()) {
        groupNode = nodeForObject(group);
        if (!groupNode && parent && parent->inTree())
            groupNode = parent->childNodeRepresentingObject(group.get());
        if (!groupNode)
            return true;
    }
    if (editor)
        editor->flushQueuedNotifications();
    expand(*this, *groupNode);
    if (editor) {
        editor->flushQueuedNotifications();
        editor->editNode(*groupNode);
    }
    return true;
}

bool TYTreeController::ungroupNodes(const TYTreeNodes& nodes, Error* error)
{
    for (const Ref<TYTreeNode>& node : nodes) {
        if (!node->inTree() || !node->parentNode())
            continue;
        const TYTreeNodes children = node->childNodes();
        if (children.empty())
            continue;
        if (!moveNodes(children, *TYTreeNodeInsertionLocation::locationAfterNode(*node), error))
            return false;
        arrangeTree();
    }
    return true;
}

// --- Moving, deleting, splitting

bool TYTreeController::moveNodes(const TYTreeNodes& nodes, const TYTreeNodeInsertionLocation& location, Error* error)
{
    Ref<TYTreeNode> parent(location.parentNode());
    if (!performMoveNodes(nodes, location, error))
        return false;
    flushQueuedChanges();
    for (const Ref<TYTreeNode>& node : nodes) {
        if (!node->isTransientlyAdded() || !parent)
            continue;
        if (TYTreeNode* real = parent->childNodeRepresentingObject(node->directlyRepresentedObject());
            real && real != node.get())
            if (TYTreeNode* transientParent = node->parentNode())
                transientParent->removeTransientChildNode(node.get());
    }
    return true;
}

bool TYTreeController::deleteNodes(const TYTreeNodes& nodes, TYTreeNode* selectingNode, Error* error)
{
    Ref<TYTreeNode> select(selectingNode);
    TYTreeNodes deletable;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (canDeleteNode(*node))
            deletable.push_back(node);
    }
    const TYTreeNodes top = TYTreeNode::topNodesForNodes(deletable);
    if (top.empty())
        return failWith(error, kNothingDeletable, "No nodes were deletable.");
    if (!performDeleteNodes(top, error))
        return false;
    flushQueuedChanges();
    arrangeTree();
    if (select && select->inTree())
        setSelectedNodes({select});
    return true;
}

Ref<TYSelection> TYTreeController::splitNodeAtSelection(const TYSelection& selection, Error* error)
{
    TYTreeNode* node = selection.node();
    const bool asChild = node && preferenceReturnShouldPossiblyIndent() && expansionOf(*this, *node) &&
                         !node->childNodes().empty();
    selectionBeingSplit_ = Ref<TYSelection>(const_cast<TYSelection*>(&selection));
    Ref<TYSelection> answer = performSplitSelection(selection, asChild, error);
    selectionBeingSplit_.reset();
    return answer;
}

// --- Indent, outdent and reorganize: runs of contiguous siblings

bool TYTreeController::applyToContiguousSiblings(const RunFunction* mover, const RunFunction& validator,
                                                 const TYTreeNodes& sortedNodes, TYTreeEditor* editor,
                                                 TYTreeMoverContext* context)
{
    if (editor)
        editor->startQueuingNotifications();
    const TYTreeNodes top = TYTreeNode::topNodesForNodes(sortedNodes);
    struct Run {
        Ref<TYTreeNode> parent;
        size_t first;
        size_t length;
    };
    std::vector<Run> runs;
    bool anyValid = false;
    bool stopped = false;
    for (size_t i = 0; i < top.size() && !stopped;) {
        TYTreeNode* parent = top[i]->parentNode();
        const size_t index = parent ? parent->indexOfChildNode(top[i].get()) : TYNotFound;
        if (index == TYNotFound) {
            ++i;
            continue;
        }
        const TYTreeNodes& siblings = parent->childNodes();
        size_t length = 1;
        while (i + length < top.size() && index + length < siblings.size() &&
               siblings[index + length].get() == top[i + length].get())
            ++length;
        TYTreeNodes run(top.begin() + long(i), top.begin() + long(i + length));
        i += length;
        if (!validator)
            continue;
        const int answer = validator(*this, *parent, index, run, nullptr);
        if (answer == 1)
            continue;
        if (answer == 2) {
            stopped = true;
            break;
        }
        anyValid = true;
        if (mover)
            runs.push_back({Ref<TYTreeNode>(parent), index, length});
    }
    bool done = false;
    if (mover && anyValid) {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const TYTreeNodes nodes = run->parent->childNodesInRange(run->first, run->length);
            const int answer = (*mover)(*this, *run->parent, run->first, nodes, context);
            if (answer == 0)
                done = true;
            if (answer == 2) {
                stopped = true;
                break;
            }
        }
    }
    if (editor)
        editor->flushQueuedNotifications();
    if (!mover)
        return anyValid && !stopped;
    return done && !stopped;
}

bool TYTreeController::applyMover(const RunFunction& mover, const RunFunction& validator, const TYTreeNodes& nodes,
                                  TYTreeEditor* editor, Error* error)
{
    if (error)
        *error = Error();
    arrangeTree();
    TYTreeNodes sorted;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (node->inTree())
            sorted.push_back(node);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ref<TYTreeNode>& a, const Ref<TYTreeNode>& b) {
        return a->compareByDepthAndIndexAmongSiblings(*b) < 0;
    });
    TYTreeMoverContext context;
    if (editor)
        editor->beginSelectionChanging();
    willChangeValueForKey(TYTreeControllerTopSelectedNodesBinding);
    const bool succeeded = applyToContiguousSiblings(&mover, validator, sorted, editor, &context);
    bool ok = false;
    if (context.error.isSet()) {
        if (error)
            *error = context.error;
    } else if (!context.moved) {
        failWith(error, kCouldNotMove, "Could not move items.", "No items were valid for the move operation.");
    } else if (!succeeded) {
        failWith(error, kCouldNotMove, "Could not move items.", "One of the items could not be moved.");
    } else {
        ok = true;
        for (const Ref<TYTreeNode>& node : context.nodesToExpand) {
            TYTreeNode* current = editor ? editor->findExistingNodeForPossiblyMovedNode(*node) : node.get();
            if (current && !current->inTree())
                current = nodeForObject(current->transitivelyRepresentedObject());
            if (current)
                expand(*this, *current);
        }
    }
    if (editor)
        editor->flushQueuedNotifications();
    didChangeValueForKey(TYTreeControllerTopSelectedNodesBinding);
    if (editor)
        editor->doneSelectionChanging();
    if (ok && editor)
        editor->scrollSelectedNodesToVisible();
    return ok;
}

namespace {

using Location = TYTreeNodeInsertionLocation;

// Every mover: stop when an earlier run failed, move, arrange, note it.
int moveRun(TYTreeController& controller, const TYTreeNodes& run, const Location& location, TYTreeMoverContext* context)
{
    if (!context || context->error.isSet())
        return 2;
    if (!controller.moveNodes(run, location, &context->error))
        return 2;
    controller.arrangeTree();
    context->moved = true;
    return 0;
}

} // namespace

TYTreeController::RunFunction TYTreeController::validatorFor(TYTreeMoveCommand command)
{
    switch (command) {
    case TYTreeMoveCommand::Indent:
    case TYTreeMoveCommand::ReorganizeUp:
        return [](TYTreeController&, TYTreeNode&, size_t first, const TYTreeNodes&, TYTreeMoverContext*) {
            return first == 0 ? 1 : 0;
        };
    case TYTreeMoveCommand::Outdent:
    case TYTreeMoveCommand::ReorganizeLeft:
        return [](TYTreeController&, TYTreeNode& parent, size_t, const TYTreeNodes&, TYTreeMoverContext*) {
            return parent.isRootNode() ? 1 : 0;
        };
    case TYTreeMoveCommand::ReorganizeDown:
        return [](TYTreeController&, TYTreeNode& parent, size_t first, const TYTreeNodes& run, TYTreeMoverContext*) {
            return first + run.size() >= parent.countOfChildNodes() ? 1 : 0;
        };
    }
    return nullptr;
}

TYTreeController::RunFunction TYTreeController::moverFor(TYTreeMoveCommand command)
{
    switch (command) {
    case TYTreeMoveCommand::Indent:
        return [](TYTreeController& c, TYTreeNode& parent, size_t first, const TYTreeNodes& run, TYTreeMoverContext* context) {
            if (!context || context->error.isSet())
                return 2;
            Ref<TYTreeNode> newParent(parent.childNodeAtIndex(first - 1));
            context->nodesToExpand.push_back(newParent);
            return moveRun(c, run, *Location::locationAfterChildren(*newParent), context);
        };
    case TYTreeMoveCommand::Outdent:
        return [](TYTreeController& c, TYTreeNode& parent, size_t first, const TYTreeNodes& run, TYTreeMoverContext* context) {
            if (!context || context->error.isSet())
                return 2;
            Ref<TYTreeNode> keepParent(&parent);
            const TYTreeNodes followers = parent.childNodesInRange(first + run.size(), TYNotFound);
            if (!followers.empty()) {
                Ref<TYTreeNode> last = run.back();
                context->nodesToExpand.push_back(last);
                if (moveRun(c, followers, *Location::locationAfterChildren(*last), context) != 0)
                    return 2;
            }
            TYTreeNode* grandparent = parent.parentNode();
            if (!grandparent || !parent.inTree())
                return 2;
            return moveRun(c, run, *Location::locationWithParent(grandparent, grandparent->indexOfChildNode(&parent) + 1),
                           context);
        };
    case TYTreeMoveCommand::ReorganizeLeft:
        return [](TYTreeController& c, TYTreeNode& parent, size_t, const TYTreeNodes& run, TYTreeMoverContext* context) {
            if (!context || context->error.isSet())
                return 2;
            return moveRun(c, run, *Location::locationAfterNode(parent), context);
        };
    case TYTreeMoveCommand::ReorganizeUp:
        return [](TYTreeController& c, TYTreeNode& parent, size_t first, const TYTreeNodes& run, TYTreeMoverContext* context) {
            return moveRun(c, run, *Location::locationWithParent(&parent, first - 1), context);
        };
    case TYTreeMoveCommand::ReorganizeDown:
        return [](TYTreeController& c, TYTreeNode& parent, size_t first, const TYTreeNodes& run, TYTreeMoverContext* context) {
            return moveRun(c, run, *Location::locationWithParent(&parent, first + run.size() + 1), context);
        };
    }
    return nullptr;
}

bool TYTreeController::indentNodes(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error)
{
    return applyMover(moverFor(TYTreeMoveCommand::Indent), validatorFor(TYTreeMoveCommand::Indent), nodes, editor, error);
}

bool TYTreeController::outdentNodes(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error)
{
    return applyMover(moverFor(TYTreeMoveCommand::Outdent), validatorFor(TYTreeMoveCommand::Outdent), nodes, editor, error);
}

bool TYTreeController::reorganizeLeft(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error)
{
    return applyMover(moverFor(TYTreeMoveCommand::ReorganizeLeft), validatorFor(TYTreeMoveCommand::ReorganizeLeft), nodes,
                      editor, error);
}

bool TYTreeController::reorganizeUp(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error)
{
    return applyMover(moverFor(TYTreeMoveCommand::ReorganizeUp), validatorFor(TYTreeMoveCommand::ReorganizeUp), nodes,
                      editor, error);
}

bool TYTreeController::reorganizeDown(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error)
{
    return applyMover(moverFor(TYTreeMoveCommand::ReorganizeDown), validatorFor(TYTreeMoveCommand::ReorganizeDown), nodes,
                      editor, error);
}

namespace {

bool preferenceReturnShouldPossiblyIndent()
{
    return TYEditorPreferences::returnShouldPossiblyIndent();
}

} // namespace

} // namespace zk
