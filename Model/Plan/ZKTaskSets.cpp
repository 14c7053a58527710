// Operations on several tasks at once: linking a selection into a chain and
// unlinking it, pruning a subtree to a set, task URLs and subtree lookups.

#include "Model/Host/ZKModelDocument.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"

#include <algorithm>

namespace zk {

namespace {

// Whether `ancestor` is above `task` in the tree.
bool hasAncestor(const ZKTask& task, const ZKTask& ancestor)
{
    for (Ref<ZKTask> t = task.parentTask(); t; t = t->parentTask()) {
        if (t.get() == &ancestor)
            return true;
    }
    return false;
}

bool contains(const std::vector<Ref<ZKTask>>& tasks, const ZKTask* task)
{
    return std::any_of(tasks.begin(), tasks.end(), [&](const Ref<ZKTask>& t) { return t.get() == task; });
}

// Percent-encodes every byte that may not stand in a URL path as it is.
std::string percentEncodedPath(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    static const std::string_view allowed = "-._~!$&'()*+,;=:@/";
    std::string result;
    for (unsigned char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                          || (c < 0x80 && allowed.find(char(c)) != std::string_view::npos);
        if (keep) {
            result += char(c);
            continue;
        }
        result += '%';
        result += hex[c >> 4];
        result += hex[c & 15];
    }
    return result;
}

} // namespace

// --- Links

Ref<ZKDependency> ZKTask::prerequisiteForTask(const ZKTask& task) const
{
    for (const auto& link : links_.prerequisites) {
        if (link->prerequisite().get() == &task)
            return link;
    }
    return nullptr;
}

bool ZKTask::wouldBeAllowedPrerequisite(const ZKTask& task) const
{
    if (&task == this)
        return false;
    if (hasChildren() && hasAncestor(task, *this))
        return false;
    if (hasAncestor(*this, task))
        return false;
    if (isSplitChunk() && task.isSplitChunk() && task.parent() == parent())
        return false;
    return true;
}

bool ZKTask::connectTasks(const std::vector<Ref<ZKTask>>& tasks, int32_t withDependencyKind)
{
    if (tasks.size() < 2)
        return false;
    std::vector<Ref<ZKTask>> sorted = tasks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) { return a->compareByPosition(*b) < 0; });
    bool made = false;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        const Ref<ZKTask>& earlier = sorted[i];
        const Ref<ZKTask>& later = sorted[i + 1];
        if (Ref<ZKDependency> existing = later->prerequisiteForTask(*earlier)) {
            existing->setDependencyKind(withDependencyKind);
            continue;
        }
        if (later->wouldBeAllowedPrerequisite(*earlier)) {
            ZKDependency::dependencyWithPrerequisite(earlier, later, withDependencyKind);
            made = true;
        }
    }
    return made;
}

bool ZKTask::disconnectTasks(const std::vector<Ref<ZKTask>>& tasks)
{
    bool removed = false;
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
        const Dependencies links = (*task)->prerequisites();
        for (auto link = links.rbegin(); link != links.rend(); ++link) {
            if (contains(tasks, (*link)->prerequisite().get())) {
                (*link)->remove();
                removed = true;
            }
        }
    }
    return removed;
}

bool ZKTask::connectionBetweenTasks(const std::vector<Ref<ZKTask>>& tasks)
{
    if (tasks.size() < 2)
        return false;
    for (const auto& task : tasks) {
        for (const auto& link : task->prerequisites()) {
            Ref<ZKTask> prerequisite = link->prerequisite();
            if (prerequisite != task && contains(tasks, prerequisite.get()))
                return true;
        }
    }
    return false;
}

// --- Pruning

void ZKTask::removeTasksAbsentFromSet(const std::vector<Ref<ZKTask>>& set)
{
    Ref<ZKTask> keepAlive(this);
    if (!contains(set, this)) {
        deleteSelf();
        return;
    }
    if (const std::optional<Items>& items = children()) {
        const Items snapshot = *items;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            static_cast<ZKTask&>(**it).removeTasksAbsentFromSet(set);
    }
}

// --- URLs

std::optional<std::string> ZKTask::urlForTasks(const std::vector<Ref<ZKTask>>& tasks)
{
    if (tasks.empty() || !tasks.back())
        return std::nullopt;
    Ref<ZKScenario> s = tasks.back()->scenario();
    ZKModelDocument* document = s ? s->document() : nullptr;
    const std::optional<std::filesystem::path> file = document ? document->fileURL() : std::nullopt;
    if (!file || file->empty())
        return std::nullopt;
    std::string ids;
    for (const auto& task : tasks) {
        if (!task)
            continue;
        if (!ids.empty())
            ids += ',';
        ids += std::to_string(task->objectId());
    }
    return "zarvik://localhost" + percentEncodedPath(file->string() + "/task/" + ids);
}

std::optional<std::string> ZKTask::url() const
{
    return urlForTasks({Ref<ZKTask>(const_cast<ZKTask*>(this))});
}

// --- Lookups

std::vector<Ref<ZKTask>> ZKTask::tasksWithName(const std::string& name) const
{
    std::vector<Ref<ZKTask>> result;
    if (title() == name)
        result.push_back(Ref<ZKTask>(const_cast<ZKTask*>(this)));
    for (const auto& task : allTasksButSelf()) {
        if (task->title() == name)
            result.push_back(task);
    }
    return result;
}

} // namespace zk
