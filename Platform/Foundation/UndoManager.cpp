#include "Platform/Foundation/UndoManager.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace zk {

const std::string UndoManagerDidOpenUndoGroupNotification = "UndoManagerDidOpenUndoGroupNotification";
const std::string UndoManagerWillCloseUndoGroupNotification = "UndoManagerWillCloseUndoGroupNotification";
const std::string UndoManagerDidCloseUndoGroupNotification = "UndoManagerDidCloseUndoGroupNotification";
const std::string UndoManagerWillUndoChangeNotification = "UndoManagerWillUndoChangeNotification";
const std::string UndoManagerDidUndoChangeNotification = "UndoManagerDidUndoChangeNotification";
const std::string UndoManagerWillRedoChangeNotification = "UndoManagerWillRedoChangeNotification";
const std::string UndoManagerDidRedoChangeNotification = "UndoManagerDidRedoChangeNotification";

// One step, or a closed inner group of one. An entry holds either an action
// (with its optional target) or a nested group.
struct UndoManager::Group {
    struct Entry {
        Ref<Object> target;
        std::function<void()> action;
        std::unique_ptr<Group> group;
    };
    std::vector<Entry> entries;
    std::string actionName;

    bool isEmpty() const { return entries.empty(); }

    // Last registered first, so that a sequence of changes is taken back in
    // the opposite order.
    void run() const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->group)
                it->group->run();
            else
                it->action();
        }
    }

    void removeTarget(const Object* target)
    {
        for (Entry& entry : entries)
            if (entry.group)
                entry.group->removeTarget(target);
        std::erase_if(entries, [target](const Entry& entry) {
            return entry.group ? entry.group->isEmpty() : entry.target.get() == target;
        });
    }
};

UndoManager::UndoManager(RunLoop* runLoop) : runLoop_(runLoop ? runLoop : &RunLoop::main()) {}

UndoManager::~UndoManager()
{
    if (endOfTurnToken_)
        runLoop_->removeEndOfTurnObserver(endOfTurnToken_);
}

void UndoManager::post(const std::string& name) { NotificationCenter::defaultCenter().post(name, this); }

void UndoManager::openGroup()
{
    openGroups_.push_back(std::make_unique<Group>());
    post(UndoManagerDidOpenUndoGroupNotification);
}

void UndoManager::openByEventGroup()
{
    if (!endOfTurnToken_)
        endOfTurnToken_ = runLoop_->addEndOfTurnObserver([this] { endOfTurn(); });
    openGroup();
    byEventGroupOpen_ = true;
}

void UndoManager::closeGroup()
{
    // Observers may still register into the closing group (the scheduling
    // engine recomputes here and records its own changes).
    post(UndoManagerWillCloseUndoGroupNotification);
    if (openGroups_.empty())
        return;  // an observer cleared the groups
    std::unique_ptr<Group> group = std::move(openGroups_.back());
    openGroups_.pop_back();
    if (openGroups_.empty()) {
        byEventGroupOpen_ = false;
        if (!group->isEmpty())
            pushClosedTopLevelGroup(std::move(group));
    } else if (!group->isEmpty()) {
        openGroups_.back()->entries.push_back({nullptr, {}, std::move(group)});
    }
    post(UndoManagerDidCloseUndoGroupNotification);
}

void UndoManager::pushClosedTopLevelGroup(std::unique_ptr<Group> group)
{
    auto& stack = undoing_ ? redoStack_ : undoStack_;
    stack.push_back(std::move(group));
    trimToLevels(stack, levelsOfUndo_);
}

void UndoManager::trimToLevels(std::vector<std::unique_ptr<Group>>& stack, size_t levels)
{
    if (levels == 0 || stack.size() <= levels)
        return;
    stack.erase(stack.begin(), stack.begin() + std::ptrdiff_t(stack.size() - levels));
}

void UndoManager::addAction(Ref<Object> target, std::function<void()> action)
{
    ZK_CHECK_MAIN_THREAD("UndoManager::registerUndo");
    if (!isUndoRegistrationEnabled() || !action)
        return;
    if (openGroups_.empty()) {
        if (!groupsByEvent_) {
            logError("UndoManager: undo registered outside any group while grouping by event is off; dropped");
            return;
        }
        openByEventGroup();
    }
    if (!undoing_ && !redoing_)
        redoStack_.clear();
    openGroups_.back()->entries.push_back({std::move(target), std::move(action), nullptr});
}

void UndoManager::registerUndo(Ref<Object> target, std::function<void()> action)
{
    addAction(std::move(target), std::move(action));
}

void UndoManager::registerUndo(std::function<void()> action) { addAction(nullptr, std::move(action)); }

void UndoManager::removeAllActions()
{
    ZK_CHECK_MAIN_THREAD("UndoManager::removeAllActions");
    undoStack_.clear();
    redoStack_.clear();
    // Open groups stay open (their owners will close them) but lose their
    // steps.
    for (auto& group : openGroups_)
        group->entries.clear();
}

void UndoManager::removeAllActions(const Object* withTarget)
{
    ZK_CHECK_MAIN_THREAD("UndoManager::removeAllActions");
    if (!withTarget)
        return;
    for (auto* stack : {&undoStack_, &redoStack_}) {
        for (auto& group : *stack)
            group->removeTarget(withTarget);
        std::erase_if(*stack, [](const auto& group) { return group->isEmpty(); });
    }
    for (auto& group : openGroups_)
        group->removeTarget(withTarget);
}

void UndoManager::beginUndoGrouping()
{
    ZK_CHECK_MAIN_THREAD("UndoManager::beginUndoGrouping");
    // All changes of one turn form one step: an explicit group opened at
    // level 0 goes inside the turn's by-event group.
    if (openGroups_.empty() && groupsByEvent_ && !undoing_ && !redoing_)
        openByEventGroup();
    openGroup();
}

void UndoManager::endUndoGrouping()
{
    ZK_CHECK_MAIN_THREAD("UndoManager::endUndoGrouping");
    if (openGroups_.empty()) {
        logError("UndoManager: endUndoGrouping without a matching beginUndoGrouping");
        return;
    }
    closeGroup();
}

bool UndoManager::isOpenGroupEmpty() const { return openGroups_.empty() || openGroups_.back()->isEmpty(); }

void UndoManager::setGroupsByEvent(bool groupsByEvent) { groupsByEvent_ = groupsByEvent; }

void UndoManager::closeByEventGroupIfOpen()
{
    if (byEventGroupOpen_ && openGroups_.size() == 1)
        closeGroup();
}

void UndoManager::endOfTurn()
{
    if (!byEventGroupOpen_)
        return;
    if (openGroups_.size() != 1) {
        logWarning("UndoManager: a group is still open at the end of the turn; the turn's step stays open");
        return;
    }
    closeGroup();
}

void UndoManager::undo()
{
    ZK_CHECK_MAIN_THREAD("UndoManager::undo");
    closeByEventGroupIfOpen();
    if (!openGroups_.empty()) {
        logError("UndoManager: undo while an undo group is open; ignored");
        return;
    }
    if (undoStack_.empty())
        return;
    post(UndoManagerWillUndoChangeNotification);
    std::unique_ptr<Group> group = std::move(undoStack_.back());
    undoStack_.pop_back();
    undoing_ = true;
    openGroup();
    openGroups_.front()->actionName = group->actionName;
    group->run();
    while (!openGroups_.empty())
        closeGroup();
    undoing_ = false;
    post(UndoManagerDidUndoChangeNotification);
}

void UndoManager::redo()
{
    ZK_CHECK_MAIN_THREAD("UndoManager::redo");
    closeByEventGroupIfOpen();
    if (!openGroups_.empty()) {
        logError("UndoManager: redo while an undo group is open; ignored");
        return;
    }
    if (redoStack_.empty())
        return;
    post(UndoManagerWillRedoChangeNotification);
    std::unique_ptr<Group> group = std::move(redoStack_.back());
    redoStack_.pop_back();
    redoing_ = true;
    openGroup();
    openGroups_.front()->actionName = group->actionName;
    group->run();
    while (!openGroups_.empty())
        closeGroup();
    redoing_ = false;
    post(UndoManagerDidRedoChangeNotification);
}

const UndoManager::Group* UndoManager::nextUndoGroup() const
{
    if (byEventGroupOpen_ && openGroups_.size() == 1 && !openGroups_.front()->isEmpty())
        return openGroups_.front().get();
    return undoStack_.empty() ? nullptr : undoStack_.back().get();
}

bool UndoManager::canUndo() const { return nextUndoGroup() != nullptr; }

bool UndoManager::canRedo() const { return !redoStack_.empty(); }

void UndoManager::setActionName(std::string actionName)
{
    ZK_CHECK_MAIN_THREAD("UndoManager::setActionName");
    // While undoing or redoing the step keeps the name it had; while
    // registration is off nothing is recorded that the name could describe.
    if (undoing_ || redoing_ || !isUndoRegistrationEnabled())
        return;
    if (!openGroups_.empty()) {
        openGroups_.front()->actionName = std::move(actionName);
        return;
    }
    if (!undoStack_.empty())
        undoStack_.back()->actionName = std::move(actionName);
}

void UndoManager::setActionNameIfGrouped(std::string actionName)
{
    if (groupingLevel() > 0)
        setActionName(std::move(actionName));
}

std::string UndoManager::undoActionName() const
{
    const Group* group = nextUndoGroup();
    return group ? group->actionName : std::string();
}

std::string UndoManager::redoActionName() const
{
    return redoStack_.empty() ? std::string() : redoStack_.back()->actionName;
}

void UndoManager::disableUndoRegistration() { ++disableCount_; }

void UndoManager::enableUndoRegistration()
{
    if (disableCount_ == 0) {
        logError("UndoManager: enableUndoRegistration without a matching disableUndoRegistration");
        return;
    }
    --disableCount_;
}

void UndoManager::setLevelsOfUndo(size_t levels)
{
    levelsOfUndo_ = levels;
    trimToLevels(undoStack_, levels);
    trimToLevels(redoStack_, levels);
}

void registerUndo(UndoManager* undoManager, Ref<Object> target, std::function<void()> action)
{
    if (undoManager)
        undoManager->registerUndo(std::move(target), std::move(action));
}

void registerUndo(UndoManager* undoManager, std::function<void()> action)
{
    if (undoManager)
        undoManager->registerUndo(std::move(action));
}

} // namespace zk
