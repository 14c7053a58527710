#include "Model/Tracking/ZKTrackedChanges.h"

#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>

namespace zk {

namespace {

constexpr const char* kTrackedChangesKey = "hasTrackedChanges";

Ref<ZKProjectItem> projectItemOf(const VDHistoricalValues& values)
{
    return dynamicRefCast<ZKProjectItem>(values.objectHistory()->object());
}

void setTrackedActionName(UndoManager* undoManager, const char* name)
{
    if (undoManager)
        undoManager->setActionName(localizedString(name, "ZarvikModel"));
}

// Announces the change of "hasTrackedChanges" around `change` and
// registers `undo` as its inverse.
template <class Change>
void changeTracked(const Ref<ZKProjectItem>& item, std::function<void()> undo, Change&& change)
{
    if (item)
        item->willChangeValueForKey(kTrackedChangesKey);
    if (item)
        registerUndo(item->undoManager(), std::move(undo));
    change();
    if (item)
        item->didChangeValueForKey(kTrackedChangesKey);
}

} // namespace

void ZKTrackedChanges::resolveValues(const Ref<VDHistoricalValues>& values, const Ref<ZKProjectItem>& withProjectItem)
{
    const int64_t index = values->lastUnresolvedDifferenceIndex();
    changeTracked(
        withProjectItem, [=] { undoResolutionAtIndex(index, values, withProjectItem); },
        [&] { values->resolveAll(); });
}

void ZKTrackedChanges::undoResolutionAtIndex(int64_t index, const Ref<VDHistoricalValues>& ofValues,
                                             const Ref<ZKProjectItem>& withProjectItem)
{
    changeTracked(
        withProjectItem, [=] { resolveValues(ofValues, withProjectItem); },
        [&] { ofValues->setUnresolvedDifferenceIndex(index); });
}

void ZKTrackedChanges::resolveConflict(const Ref<VDSavedConflict>& conflict, const Ref<VDHistoricalValues>& ofValues,
                                       const Ref<ZKProjectItem>& withProjectItem)
{
    changeTracked(
        withProjectItem, [=] { recreateConflict(conflict, ofValues, withProjectItem); },
        [&] { ofValues->conflictResolved(); });
}

void ZKTrackedChanges::recreateConflict(const Ref<VDSavedConflict>& conflict, const Ref<VDHistoricalValues>& ofValues,
                                        const Ref<ZKProjectItem>& withProjectItem)
{
    changeTracked(
        withProjectItem, [=] { resolveConflict(conflict, ofValues, withProjectItem); },
        [&] {
            ofValues->createSavedConflictFromIndex(conflict->firstIndex(), conflict->lastIndex(),
                                                   conflict->localIndex());
        });
}

void ZKTrackedChanges::doAccept(VDHistoricalValues& values)
{
    Ref<VDHistoricalValues> self(&values);
    Ref<ZKProjectItem> item = projectItemOf(values);
    if (values.hasCurrentDifferences() && item)
        if (Ref<ZKScenario> scenario = item->scenario())
            scenario->changeTrackingMark();
    if (Ref<VDSavedConflict> conflict = values.conflict()) {
        resolveConflict(conflict, self, item);
        setTrackedActionName(item ? item->undoManager() : nullptr, "Resolve Conflict");
    } else {
        resolveValues(self, item);
        setTrackedActionName(item ? item->undoManager() : nullptr, "Accept Change");
    }
}

void ZKTrackedChanges::doReject(VDHistoricalValues& values)
{
    if (values.conflict())
        return;
    Ref<VDHistoricalValues> self(&values);
    Ref<ZKProjectItem> item = projectItemOf(values);
    if (!item)
        return;
    Ref<ZKProjectItem> parent = item->parent();
    Ref<ZKScenario> scenario = item->scenario();
    VDDifferenceEngine* engine = item->differenceEngine();
    const std::vector<Ref<VDDifference>> differences = values.lastUnresolvedSetOfDifferences();
    if (!engine || differences.empty())
        return;

    const bool rejectsCreation = !values.attributeKey() && differences.back()->isInsertDifference() &&
                                 !static_cast<const VDInsertDifference&>(*differences.back()).isDeletion();
    // The children of an object whose creation is undone stay in the plan,
    // right after it in its parent.
    if (rejectsCreation && parent && item->children() && !item->children()->empty()) {
        const ZKProjectItem::Items children = *item->children();
        parent->insertChildItems(children, size_t(item->childrenRank() + 1));
    }

    const int64_t index = values.lastUnresolvedDifferenceIndex();
    registerUndo(item->undoManager(), [=] { undoResolutionAtIndex(index, self, item); });
    for (auto it = differences.rbegin(); it != differences.rend(); ++it) {
        (*it)->prepareToRollbackWithEngine(*engine);
        (*it)->rollbackWithEngine(*engine);
    }
    if (scenario)
        scenario->changeTrackingMark();
    values.resolveAll();
    if (rejectsCreation && parent)
        engine->historyForId(parent->objectId())->resolveChildDeletionOfObjectId(item->objectId());
    setTrackedActionName(item->undoManager(), "Reject Change");
}

std::vector<Ref<VDHistoricalValues>> ZKTrackedChanges::orderChangesToReject(std::vector<Ref<VDHistoricalValues>> values)
{
    auto depth = [](const Ref<VDHistoricalValues>& v) {
        int64_t d = 0;
        for (Ref<VDObject> o = v->objectHistory()->object(); o; o = o->parentSnapshot())
            ++d;
        return d;
    };
    std::vector<std::pair<int64_t, Ref<VDHistoricalValues>>> keyed;
    for (Ref<VDHistoricalValues>& v : values)
        keyed.emplace_back(depth(v), std::move(v));
    // Deepest first; objectless values (depth 0) come last.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Ref<VDHistoricalValues>> result;
    for (auto& [d, v] : keyed)
        result.push_back(std::move(v));
    return result;
}

} // namespace zk
