#pragma once
// The undo manager: a stack of undo groups and a stack of redo groups, each
// group an ordered list of closures and closed inner groups.
//
// - Groups nest. A closed inner group becomes one entry of its parent; a
//   group that closes empty is dropped. Undoing a group runs its entries in
//   reverse order of registration.
// - With groupsByEvent (the default), the first registration or explicit
//   beginUndoGrouping() at grouping level 0 opens a top-level "by-event"
//   group that closes at the end of the current turn of the run loop, so all
//   changes of one turn undo as one step. undo() closes it first.
// - During undo(), registrations go into a group on the redo stack, which
//   takes the undone group's action name; during redo() they go to the undo
//   stack. An ordinary registration clears the redo stack.
// - UndoManagerWillCloseUndoGroupNotification is posted synchronously before
//   a group closes; observers may still register into that group.
//
// Closures hold strong references to what they capture: a deleted object
// stays alive while an undo step refers to it. The manager is used on the
// thread of its run loop (the main thread).

#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk {

class RunLoop;

extern const std::string UndoManagerDidOpenUndoGroupNotification;
extern const std::string UndoManagerWillCloseUndoGroupNotification;
extern const std::string UndoManagerDidCloseUndoGroupNotification;
extern const std::string UndoManagerWillUndoChangeNotification;
extern const std::string UndoManagerDidUndoChangeNotification;
extern const std::string UndoManagerWillRedoChangeNotification;
extern const std::string UndoManagerDidRedoChangeNotification;

class UndoManager : public Object {
public:
    // By-event groups close at the end of the turn of `runLoop` (the main
    // loop when none is given).
    explicit UndoManager(RunLoop* runLoop = nullptr);
    ~UndoManager() override;

    // `target` is kept alive by the step and identifies it for
    // removeAllActions(withTarget).
    void registerUndo(Ref<Object> target, std::function<void()> action);
    void registerUndo(std::function<void()> action);

    void removeAllActions();
    void removeAllActions(const Object* withTarget);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return int(openGroups_.size()); }
    // Whether the innermost open group has recorded nothing yet (true when
    // no group is open): an empty group leaves no step when it closes.
    bool isOpenGroupEmpty() const;
    bool groupsByEvent() const { return groupsByEvent_; }
    void setGroupsByEvent(bool groupsByEvent);

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return undoing_; }
    bool isRedoing() const { return redoing_; }
    bool isUndoingOrRedoing() const { return undoing_ || redoing_; }

    // Names the step being recorded: the open top-level group, else the top
    // of the undo stack. Ignored while undoing or redoing, so that a step
    // keeps its name across undo and redo.
    void setActionName(std::string actionName);
    // The same, but only while a group is open.
    void setActionNameIfGrouped(std::string actionName);
    std::string undoActionName() const;
    std::string redoActionName() const;

    // Nested: registration is enabled again after as many enables as
    // disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return disableCount_ == 0; }

    // The most steps kept on each stack; 0 means no limit.
    size_t levelsOfUndo() const { return levelsOfUndo_; }
    void setLevelsOfUndo(size_t levels);

private:
    struct Group;
    void addAction(Ref<Object> target, std::function<void()> action);
    void openGroup();
    void openByEventGroup();
    void closeGroup();
    void pushClosedTopLevelGroup(std::unique_ptr<Group> group);
    void closeByEventGroupIfOpen();
    void endOfTurn();
    void post(const std::string& name);
    const Group* nextUndoGroup() const;
    static void trimToLevels(std::vector<std::unique_ptr<Group>>& stack, size_t levels);

    RunLoop* runLoop_;
    uint64_t endOfTurnToken_ = 0;
    std::vector<std::unique_ptr<Group>> undoStack_;
    std::vector<std::unique_ptr<Group>> redoStack_;
    std::vector<std::unique_ptr<Group>> openGroups_;  // innermost last
    bool byEventGroupOpen_ = false;  // openGroups_[0] is the by-event group
    bool groupsByEvent_ = true;
    bool undoing_ = false;
    bool redoing_ = false;
    int disableCount_ = 0;
    size_t levelsOfUndo_ = 0;
};

// For callers whose manager may be absent (baselines have none): does nothing
// without a manager.
void registerUndo(UndoManager* undoManager, Ref<Object> target, std::function<void()> action);
void registerUndo(UndoManager* undoManager, std::function<void()> action);

} // namespace zk
