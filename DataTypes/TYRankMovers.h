#pragma once
// Functions that find neighbouring ranks among sibling objects and give a
// group of moved objects new ranks between their new neighbours. The objects
// keep their ranks wherever they like: the functions read and write them
// through a getter and a setter. Directions are orderings: -1 ascending (a
// rank above the reference), 1 descending (a rank below it).
//
// `T` is any copyable handle (a pointer, a Ref); objects are told apart by
// identity of the handle.

#include "DataTypes/TYRank.h"
#include "Platform/Foundation/Diagnostics.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace zk {

template <class T>
using TYRankGetter = std::function<Ref<TYRank>(const T&)>;
template <class T>
using TYRankSetter = std::function<void(const T&, Ref<TYRank>)>;

namespace detail {
template <class T>
const void* rankObjectIdentity(const T& object)
{
    if constexpr (std::is_pointer_v<T>)
        return object;
    else
        return object.get();
}
} // namespace detail

// The object with the lowest (highest) rank; the first on ties; a default
// value for no objects.
template <class T>
T TYObjectWithExtremeRank(const std::vector<T>& objects, const TYRankGetter<T>& getter, int replaceWhen)
{
    T best{};
    Ref<TYRank> bestRank;
    for (const T& object : objects) {
        Ref<TYRank> rank = getter(object);
        if (!rank) {
            ZK_NOT_REACHED("an object without a rank");
            continue;
        }
        if (!bestRank || bestRank->compareToRank(rank.get()) == replaceWhen) {
            best = object;
            bestRank = rank;
        }
    }
    return best;
}

template <class T>
T TYObjectWithMinimumRank(const std::vector<T>& objects, const TYRankGetter<T>& getter)
{
    return TYObjectWithExtremeRank(objects, getter, 1);
}

template <class T>
T TYObjectWithMaximumRank(const std::vector<T>& objects, const TYRankGetter<T>& getter)
{
    return TYObjectWithExtremeRank(objects, getter, -1);
}

// The object whose rank is nearest to `reference` on the side of
// `direction` (see above), skipping `exclude`; `includeEqual` also takes
// ranks equal to the reference.
template <class T>
T TYObjectWithNextRankInDirection(const std::vector<T>& objects, const TYRankGetter<T>& getter,
                                  const TYRank& reference, const std::unordered_set<const void*>* exclude,
                                  int direction, bool includeEqual, Ref<TYRank>* rankOut = nullptr)
{
    T best{};
    Ref<TYRank> bestRank;
    for (const T& object : objects) {
        if (exclude && exclude->count(detail::rankObjectIdentity(object)))
            continue;
        Ref<TYRank> rank = getter(object);
        if (!rank) {
            ZK_NOT_REACHED("an object without a rank");
            continue;
        }
        const int c = reference.compareToRank(rank.get());
        if (c != direction && !(c == 0 && includeEqual))
            continue;
        if (!bestRank || rank->compareToRank(bestRank.get()) == direction) {
            best = object;
            bestRank = rank;
        }
    }
    if (rankOut)
        *rankOut = bestRank;
    return best;
}

template <class T>
Ref<TYRank> TYNextRankInDirection(const std::vector<T>& objects, const TYRankGetter<T>& getter,
                                  const TYRank& reference, const std::unordered_set<const void*>* exclude,
                                  int direction, bool includeEqual)
{
    Ref<TYRank> rank;
    TYObjectWithNextRankInDirection(objects, getter, reference, exclude, direction, includeEqual, &rank);
    return rank;
}

// The objects end just before `rank`, in their order.
template <class T>
void TYMoveObjectsBeforeRank(const std::vector<T>& objects, Ref<TYRank> rank, const TYRankSetter<T>& setter)
{
    for (size_t i = objects.size(); i-- > 0;) {
        rank = TYRank::newRankBeforeRank(*rank);
        setter(objects[i], rank);
    }
}

// The objects follow `rank`, in their order.
template <class T>
void TYMoveObjectsAfterRank(const std::vector<T>& objects, Ref<TYRank> rank, const TYRankSetter<T>& setter)
{
    for (const T& object : objects) {
        rank = TYRank::newRankAfterRank(*rank);
        setter(object, rank);
    }
}

namespace detail {
// Bisection: the middle object first, then each half between its bounds,
// with an explicit stack of runs.
template <class T>
void spreadBetween(const std::vector<T>& objects, Ref<TYRank> low, Ref<TYRank> high, const TYRankSetter<T>& setter)
{
    struct Run {
        size_t start, count;
        Ref<TYRank> low, high;
    };
    std::vector<Run> runs{{0, objects.size(), std::move(low), std::move(high)}};
    while (!runs.empty()) {
        Run run = std::move(runs.back());
        runs.pop_back();
        if (run.count == 0)
            continue;
        Ref<TYRank> middle = TYRank::newRankBetweenRank(*run.low, *run.high);
        const size_t half = run.count / 2;
        setter(objects[run.start + half], middle);
        runs.push_back({run.start + half + 1, run.count - half - 1, middle, run.high});
        runs.push_back({run.start, half, run.low, middle});
    }
}
} // namespace detail

template <class T>
void TYMoveObjectsBetweenRanks(const std::vector<T>& objects, Ref<TYRank> low, Ref<TYRank> high,
                               const TYRankSetter<T>& setter)
{
    detail::spreadBetween(objects, std::move(low), std::move(high), setter);
}

// direction 1: before the marker; -1: after it. Without a marker the
// objects go to the start (before) or the end (after) of the siblings.
template <class T>
void TYMoveObjectsRelativeToMarkerRank(const std::vector<T>& objects, const std::vector<T>& siblings,
                                       Ref<TYRank> marker, const TYRankGetter<T>& getter,
                                       const TYRankSetter<T>& setter, int direction)
{
    std::unordered_set<const void*> moving;
    for (const T& object : objects)
        moving.insert(detail::rankObjectIdentity(object));
    if (marker) {
        Ref<TYRank> neighbour = TYNextRankInDirection(siblings, getter, *marker, &moving, direction, false);
        if (neighbour) {
            if (direction == 1)
                TYMoveObjectsBetweenRanks(objects, neighbour, marker, setter);
            else
                TYMoveObjectsBetweenRanks(objects, marker, neighbour, setter);
        } else if (direction == 1) {
            TYMoveObjectsBeforeRank(objects, marker, setter);
        } else {
            TYMoveObjectsAfterRank(objects, marker, setter);
        }
        return;
    }
    std::vector<T> staying;
    for (const T& sibling : siblings) {
        if (!moving.count(detail::rankObjectIdentity(sibling)))
            staying.push_back(sibling);
    }
    const T edge = direction == 1 ? TYObjectWithMinimumRank(staying, getter) : TYObjectWithMaximumRank(staying, getter);
    Ref<TYRank> edgeRank = detail::rankObjectIdentity(edge) ? getter(edge) : TYRank::zero();
    if (direction == 1)
        TYMoveObjectsBeforeRank(objects, edgeRank, setter);
    else
        TYMoveObjectsAfterRank(objects, edgeRank, setter);
}

template <class T>
void TYMoveObjectsBeforeMarker(const std::vector<T>& objects, const std::vector<T>& siblings, const T& marker,
                               const TYRankGetter<T>& getter, const TYRankSetter<T>& setter)
{
    TYMoveObjectsRelativeToMarkerRank(objects, siblings, detail::rankObjectIdentity(marker) ? getter(marker) : nullptr,
                                      getter, setter, 1);
}

template <class T>
void TYMoveObjectsAfterMarker(const std::vector<T>& objects, const std::vector<T>& siblings, const T& marker,
                              const TYRankGetter<T>& getter, const TYRankSetter<T>& setter)
{
    TYMoveObjectsRelativeToMarkerRank(objects, siblings, detail::rankObjectIdentity(marker) ? getter(marker) : nullptr,
                                      getter, setter, -1);
}

// Moves `objects` to `index` of `sorted`, all siblings sorted by rank. The
// order of `sorted` is repaired first: a rank that does not follow its
// predecessor gets the rank after it.
template <class T>
void TYMoveObjectsToIndexInArraySortedByRank(const std::vector<T>& sorted, const std::vector<T>& objects, size_t index,
                                             const TYRankGetter<T>& getter, const TYRankSetter<T>& setter)
{
    Ref<TYRank> previous;
    for (const T& element : sorted) {
        Ref<TYRank> rank = getter(element);
        if (previous && (!rank || rank->compareToRank(previous.get()) != 1)) {
            rank = TYRank::newRankAfterRank(*previous);
            setter(element, rank);
        }
        previous = rank ? rank : previous;
    }
    if (objects.empty())
        return;
    if (sorted.empty() && objects.size() == 1) {
        setter(objects.front(), TYRank::zero());
        return;
    }
    if (sorted.size() == objects.size()) {
        bool same = true;
        for (size_t i = 0; i < sorted.size() && same; ++i)
            same = detail::rankObjectIdentity(sorted[i]) == detail::rankObjectIdentity(objects[i]);
        if (same)
            return;
    }
    std::unordered_set<const void*> moving;
    for (const T& object : objects)
        moving.insert(detail::rankObjectIdentity(object));
    const T* lower = nullptr;
    for (size_t i = std::min(index, sorted.size()); i-- > 0;) {
        if (!moving.count(detail::rankObjectIdentity(sorted[i]))) {
            lower = &sorted[i];
            break;
        }
    }
    const T* upper = nullptr;
    for (size_t i = index; i < sorted.size(); ++i) {
        if (!moving.count(detail::rankObjectIdentity(sorted[i]))) {
            upper = &sorted[i];
            break;
        }
    }
    if (lower && upper) {
        TYMoveObjectsBetweenRanks(objects, getter(*lower), getter(*upper), setter);
    } else if (lower) {
        TYMoveObjectsAfterRank(objects, getter(*lower), setter);
    } else if (upper) {
        TYMoveObjectsBeforeRank(objects, getter(*upper), setter);
    } else {
        Ref<TYRank> rank = TYRank::zero();
        setter(objects.front(), rank);
        for (size_t i = 1; i < objects.size(); ++i) {
            rank = TYRank::newRankAfterRank(*rank);
            setter(objects[i], rank);
        }
    }
}

} // namespace zk
