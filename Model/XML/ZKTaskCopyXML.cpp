// Copying a task through its plan XML: the task (and, when asked, its
// subtree) is written as the plan file holds it and read back as new tasks,
// so that the copy carries every stored value the file carries.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/XML/ZKTaskCopy.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

namespace {

thread_local ZKTaskCopyReading* currentCopyReading = nullptr;

// The task with its descendants in outline order.
void collectSubtree(const Ref<ZKTask>& task, std::vector<Ref<ZKTask>>& into)
{
    into.push_back(task);
    for (const Ref<ZKTask>& child : task->childTasks())
        collectSubtree(child, into);
}

} // namespace

ZKTaskCopyReading::ZKTaskCopyReading(ZKScenario* resolvingIn)
    : scenario_(resolvingIn), outer_(currentCopyReading)
{
    currentCopyReading = this;
}

ZKTaskCopyReading::~ZKTaskCopyReading()
{
    currentCopyReading = outer_;
}

ZKTaskCopyReading* ZKTaskCopyReading::current()
{
    return currentCopyReading;
}

Ref<ZKTask> ZKTaskCopyReading::taskForId(int64_t id) const
{
    auto it = tasks_.find(id);
    return it == tasks_.end() ? nullptr : it->second;
}

void ZKTaskCopyReading::adopt(int64_t id, const Ref<ZKTask>& task)
{
    tasks_[id] = task;
}

Ref<ZKTask> ZKTaskCopyReading::makeTaskForId(int64_t id)
{
    Ref<ZKTask>& task = tasks_[id];
    if (!task)
        task = make<ZKTask>();
    return task;
}

Ref<ZKTask> ZKTask::copy() const
{
    return copyIncludingSubtasks(false);
}

Ref<ZKTask> ZKTask::copyIncludingSubtasks(bool includingSubtasks) const
{
    return ZKReadTaskCopy(*this, includingSubtasks, make<ZKTask>());
}

// The tasks written are the copied ones: the original, its descendants when
// asked, and the chunks of any split task among them, which are part of the
// split task rather than subtasks. Links to other tasks are written marked
// "external" and not read back: the copy belongs to no plan yet, and a link
// would give a task of the plan a dependent outside it.
Ref<ZKTask> ZKReadTaskCopy(const ZKTask& original, bool includingSubtasks, const Ref<ZKTask>& into)
{
    Ref<ZKTask> top(const_cast<ZKTask*>(&original));
    std::vector<Ref<ZKTask>> copied;
    if (includingSubtasks) {
        collectSubtree(top, copied);
    } else {
        copied.push_back(top);
        if (original.isSplitTask())
            for (const Ref<ZKTask>& chunk : original.childTasks())
                copied.push_back(chunk);
    }
    const ZKTask::TaskSet included(copied.begin(), copied.end());

    const char* const element = ZKTask::xmlElementName();
    VFXMLWhitespaceBehavior whitespace;
    whitespace.setBehavior(VFXMLIgnoreWhitespace, element);
    Ref<VFXMLDocument> document = make<VFXMLDocument>(element, ZKPlanXMLNamespace, whitespace);
    // The original's own element is the root; the other tasks copied follow
    // as its last children, each in an element of its own.
    top->writeContentsXML(*document, &included, nullptr, nullptr);
    for (size_t i = 1; i < copied.size(); ++i) {
        document->pushElement(element);
        copied[i]->writeContentsXML(*document, &included, nullptr, nullptr);
        document->popElement();
    }

    Ref<ZKScenario> owner = original.scenario();
    ZKTaskCopyReading reading(owner.get());
    // Reading makes the copy, it is no edit of its own: the assignments it
    // gives the plan's resources go when the copy is inserted and that
    // insertion is undone.
    UndoManager* undo = owner ? owner->undoManager() : nullptr;
    if (undo)
        undo->disableUndoRegistration();
    reading.adopt(original.objectId(), into);
    VFXMLCursor cursor = document->cursor();
    into->readContentsXML(cursor, nullptr, nullptr);
    while (cursor.openNextChildElementNamed(element)) {
        if (Ref<ZKTask> task = reading.taskForId(ZKTask::taskIdForXMLCursor(cursor, "id")))
            task->readContentsXML(cursor, nullptr, nullptr);
        cursor.closeElement();
    }
    // As after loading a plan: links from references no element filled go,
    // and the sums of groups and split tasks come from their children.
    into->recursivelyComputeGroupEffort();
    if (undo)
        undo->enableUndoRegistration();
    return into;
}

} // namespace zk
