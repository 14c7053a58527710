#pragma once
// How a tree orders the children of a node: by the value of `key` (read with
// valueForKey from the node, which answers for its model object), ascending
// or descending, compared with `comparator` when given, else with
// TYCompareValues.

#include "Platform/Foundation/Value.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zk {

class VFObject;

// -1, 0 or 1. Nulls first; numbers by value; strings by bytes; dates by
// time; populations and averages by their numbers; other values by kind.
int TYCompareValues(const Value& a, const Value& b);

struct TYSortDescriptor {
    std::string key;
    bool ascending = true;
    std::function<int(const Value&, const Value&)> comparator;

    // The key paths the descriptor reads.
    void addReferencedKeys(std::set<std::string>& keys) const
    {
        if (!key.empty())
            keys.insert(key);
    }
    friend bool operator==(const TYSortDescriptor& a, const TYSortDescriptor& b)
    {
        // Comparators cannot be compared: a descriptor with one is equal only
        // to itself.
        return a.key == b.key && a.ascending == b.ascending && !a.comparator && !b.comparator;
    }
};

using TYSortDescriptors = std::vector<TYSortDescriptor>;

// The descriptors' verdict on two objects, first deciding descriptor wins.
int TYCompareWithSortDescriptors(const VFObject& a, const VFObject& b, const TYSortDescriptors& descriptors);

} // namespace zk
