#include "DataTypes/TYRankPath.h"

#include "Platform/Foundation/Diagnostics.h"

namespace zk {

TYRankPath::TYRankPath(Ref<TYRankPath> parent, Ref<TYRank> rank, size_t length)
    : parent_(std::move(parent)), rank_(std::move(rank)), length_(length)
{
}

Ref<TYRankPath> TYRankPath::emptyRankPath()
{
    static const Ref<TYRankPath> empty(new TYRankPath(nullptr, nullptr, 0));
    return empty;
}

Ref<TYRankPath> TYRankPath::rankPathWithRank(Ref<TYRank> rank)
{
    return emptyRankPath()->rankPathByAddingRank(std::move(rank));
}

Ref<TYRankPath> TYRankPath::rankPathByAddingRank(Ref<TYRank> rank) const
{
    return Ref<TYRankPath>(new TYRankPath(Ref<TYRankPath>(const_cast<TYRankPath*>(this)), std::move(rank), length_ + 1));
}

Ref<TYRank> TYRankPath::rankAtPosition(size_t position) const
{
    const TYRankPath* path = this;
    while (path && position < path->length_) {
        if (position + 1 == path->length_)
            return path->rank_;
        path = path->parent_.get();
    }
    return nullptr;
}

std::vector<Ref<TYRank>> TYRankPath::copyRanks() const
{
    std::vector<Ref<TYRank>> ranks(length_);
    for (const TYRankPath* path = this; path && path->length_ > 0; path = path->parent_.get())
        ranks[path->length_ - 1] = path->rank_;
    return ranks;
}

int TYRankPath::compare(const TYRankPath* other) const
{
    if (other == this)
        return 0;
    if (!other)
        return -1;
    const std::vector<Ref<TYRank>> mine = copyRanks();
    const std::vector<Ref<TYRank>> theirs = other->copyRanks();
    const size_t shorter = std::min(mine.size(), theirs.size());
    for (size_t i = 0; i < shorter; ++i) {
        if (int c = mine[i]->compareToRank(theirs[i].get()))
            return c;
    }
    if (mine.size() == theirs.size())
        return 0;
    return mine.size() < theirs.size() ? -1 : 1;
}

bool TYRankPath::hasPrefix(const TYRankPath* prefix) const
{
    if (!prefix) {
        ZK_NOT_REACHED("hasPrefix without a path");
        return false;
    }
    if (length_ < prefix->length_)
        return false;
    const TYRankPath* mine = this;
    for (size_t steps = length_ - prefix->length_; steps > 0; --steps)
        mine = mine->parent_.get();
    const TYRankPath* theirs = prefix;
    while (mine != theirs) {
        if (!mine || !theirs || !mine->rank_ || !mine->rank_->isEqualToRank(theirs->rank_.get()))
            return false;
        mine = mine->parent_.get();
        theirs = theirs->parent_.get();
    }
    return true;
}

std::string TYRankPath::description() const
{
    std::string text;
    for (const Ref<TYRank>& rank : copyRanks()) {
        if (!text.empty())
            text += ": ";
        text += rank->description();
    }
    return text;
}

} // namespace zk
