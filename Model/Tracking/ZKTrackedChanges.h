#pragma once
// Accepting, rejecting and resolving the tracked changes of one attribute
// (or the insertion or position) of one plan object, undoably on the
// object's undo manager. The tracked-changes views call accept and reject
// on the values behind each selected bubble.

#include "Platform/DifferenceEngine/VDObjectHistory.h"

#include <vector>

namespace zk {

class ZKProjectItem;

struct ZKTrackedChanges {
    // Accepts the change, or resolves the conflict ("Accept Change",
    // "Resolve Conflict").
    static void doAccept(VDHistoricalValues& values);
    // Rolls the last unresolved change back ("Reject Change"); nothing while
    // the values have a conflict.
    static void doReject(VDHistoricalValues& values);

    // Undo pairs: each registers the other.
    static void resolveValues(const Ref<VDHistoricalValues>& values, const Ref<ZKProjectItem>& withProjectItem);
    static void undoResolutionAtIndex(int64_t index, const Ref<VDHistoricalValues>& ofValues,
                                      const Ref<ZKProjectItem>& withProjectItem);
    static void resolveConflict(const Ref<VDSavedConflict>& conflict, const Ref<VDHistoricalValues>& ofValues,
                                const Ref<ZKProjectItem>& withProjectItem);
    static void recreateConflict(const Ref<VDSavedConflict>& conflict, const Ref<VDHistoricalValues>& ofValues,
                                 const Ref<ZKProjectItem>& withProjectItem);

    // Deepest objects first, so that children are rejected before their
    // parents; values without an object last.
    static std::vector<Ref<VDHistoricalValues>> orderChangesToReject(std::vector<Ref<VDHistoricalValues>> values);
};

} // namespace zk
