// Copying a task through its plan XML: the task (and, when asked, its
// subtree) is written as the plan file holds it and read back as new tasks,
// so that the copy carries every stored value the file carries.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/XML/ZKTaskCopyReading.h"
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

// The tasks written are the copied ones: this task, its descendants when
// asked, and the chunks of any split task among them, which are part of the
// split task rather than subtasks. Links to other tasks are written marked
// "external" and not read back: the copy belongs to no plan yet, and a link
// would give a task of the plan a dependent outside it.
Ref<ZKTask> ZKTask::copyIncludingSubtasks(bool includingSubtasks) const
{
    Ref<ZKTask> self(const_cast<ZKTask*>(this));
    std::vector<Ref<ZKTask>> copied;
    if (includingSubtasks) {
        collectSubtree(self, copied);
    } else {
        copied.push_back(self);
        if (isSplitTask_)
            for (const Ref<ZKTask>& chunk : childTasks())
                copied.push_back(chunk);
    }
    const TaskSet included(copied.begin(), copied.end());

    VFXMLWhitespaceBehavior whitespace;
    whitespace.setBehavior(VFXMLIgnoreWhitespace, xmlElementName());
    Ref<VFXMLDocument> document = make<VFXMLDocument>(xmlElementName(), ZKPlanXMLNamespace, whitespace);
    // The task's own element is the root; the other tasks copied follow as
    // its last children, each in an element of its own.
    self->writeContentsXML(*document, &included, nullptr, nullptr);
    for (size_t i = 1; i < copied.size(); ++i) {
        document->pushElement(xmlElementName());
        copied[i]->writeContentsXML(*document, &included, nullptr, nullptr);
        document->popElement();
    }

    Ref<ZKScenario> owner = scenario();
    ZKTaskCopyReading reading(owner.get());
    // Reading makes the copy, it is no edit of its own: the assignments it
    // gives the plan's resources go when the copy is inserted and that
    // insertion is undone.
    UndoManager* undo = owner ? owner->undoManager() : nullptr;
    if (undo)
        undo->disableUndoRegistration();
    Ref<ZKTask> copy = reading.makeTaskForId(objectId());
    VFXMLCursor cursor = document->cursor();
    copy->readContentsXML(cursor, nullptr, nullptr);
    while (cursor.openNextChildElementNamed(xmlElementName())) {
        const int64_t id = taskIdForXMLCursor(cursor, "id");
        if (Ref<ZKTask> task = reading.taskForId(id))
            task->readContentsXML(cursor, nullptr, nullptr);
        cursor.closeElement();
    }
    // As after loading a plan: links from references no element filled go,
    // and the sums of groups and split tasks come from their children.
    copy->recursivelyComputeGroupEffort();
    if (undo)
        undo->enableUndoRegistration();
    return copy;
}

} // namespace zk
