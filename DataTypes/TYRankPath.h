#pragma once
// The ranks from the top of a tree down to one node: sorts a whole tree in
// depth-first order. A persistent linked list: every path ends in the one
// shared empty path, and paths that share a prefix share its objects.
// Immutable; may be shared between threads.

#include "DataTypes/TYRank.h"

#include <string>
#include <vector>

namespace zk {

class TYRankPath : public RefCounted {
public:
    static Ref<TYRankPath> emptyRankPath();
    static Ref<TYRankPath> rankPathWithRank(Ref<TYRank> rank);

    Ref<TYRankPath> rankPathByAddingRank(Ref<TYRank> rank) const;
    // The parent; null for the empty path.
    Ref<TYRankPath> rankPathByRemovingLastRank() const { return parent_; }
    // Null at or past the length.
    Ref<TYRank> rankAtPosition(size_t position) const;
    size_t length() const { return length_; }
    Ref<TYRank> lastRank() const { return rank_; }
    // The first rank at index 0.
    std::vector<Ref<TYRank>> copyRanks() const;

    // -1, 0 or 1; no other path gives -1.
    int compare(const TYRankPath* other) const;
    bool hasPrefix(const TYRankPath* prefix) const;
    std::string description() const;

private:
    TYRankPath(Ref<TYRankPath> parent, Ref<TYRank> rank, size_t length);

    Ref<TYRankPath> parent_;
    Ref<TYRank> rank_;
    size_t length_;
};

} // namespace zk
