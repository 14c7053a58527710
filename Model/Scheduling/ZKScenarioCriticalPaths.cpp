// The scenario's list of critical paths: adding and removing paths (with
// undo) and recalculating them at the end of each recomputation pass.

#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>

namespace zk {

const std::vector<Ref<ZKCriticalPath>>& ZKScenario::criticalPaths() const
{
    static const std::vector<Ref<ZKCriticalPath>> none;
    return criticalPaths_ ? *criticalPaths_ : none;
}

void ZKScenario::addCriticalPath(const Ref<ZKCriticalPath>& path)
{
    if (!path)
        return;
    if (!criticalPaths_)
        criticalPaths_ = std::make_shared<std::vector<Ref<ZKCriticalPath>>>();
    if (std::find(criticalPaths_->begin(), criticalPaths_->end(), path) != criticalPaths_->end())
        return;
    Ref<ZKTask> root = path->pathRoot();
    if (root) {
        const auto same = std::find_if(criticalPaths_->begin(), criticalPaths_->end(),
                                       [&](const Ref<ZKCriticalPath>& other) { return other->pathRoot() == root; });
        if (same != criticalPaths_->end())
            removeCriticalPath(Ref<ZKCriticalPath>(*same));
    }
    Ref<ZKScenario> self(this);
    registerUndo(undoManager(), self, [self, path] { self->removeCriticalPath(path); });
    criticalPaths_->push_back(path);
    if (root)
        root->setCriticalPathRoot(path.get());
    path->recalculatePath();
}

void ZKScenario::removeCriticalPath(const Ref<ZKCriticalPath>& path)
{
    if (!path || !criticalPaths_)
        return;
    const auto found = std::find(criticalPaths_->begin(), criticalPaths_->end(), path);
    if (found == criticalPaths_->end())
        return;
    Ref<ZKScenario> self(this);
    registerUndo(undoManager(), self, [self, path] { self->addCriticalPath(path); });
    criticalPaths_->erase(found);
    Ref<ZKTask> root = path->pathRoot();
    if (root && root->criticalPathRoot() == path)
        root->setCriticalPathRoot(nullptr);
    const auto tasks = path->pathContents();
    for (const auto& task : tasks)
        task->criticalPathMayHaveChanged();
}

void ZKScenario::recalculateCriticalPaths()
{
    if (!criticalPaths_)
        return;
    // A path's notices may reach observers that edit the list.
    const auto paths = *criticalPaths_;
    for (const auto& path : paths)
        path->recalculatePath();
}

} // namespace zk
