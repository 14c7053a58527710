#pragma once
// Types of key-value coding and observing shared by VFObject and its
// observers, and key-path evaluation over values with the collection
// operators "@count", "@sum", "@min" and "@max".

#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VFObject;

// What kind of change an observer hears about.
enum class KeyValueChange { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

// The mutation of an unordered to-many key.
enum class KeyValueSetMutation { Union = 1, Minus = 2, Intersect = 3, Set = 4 };

// Flags for addObserver.
enum KeyValueObservingOptions : unsigned {
    KeyValueObservingOptionNew = 1,      // pass the value after the change
    KeyValueObservingOptionOld = 2,      // pass the value before the change
    KeyValueObservingOptionInitial = 4,  // call once at once, on registration
    KeyValueObservingOptionPrior = 8,    // also call before the change
};

// One change as an observer hears it. For indexed changes the values are
// arrays of the elements at `indexes`; for set mutations arrays of the
// elements that enter (new) or leave (old) the set.
struct KeyValueChangeInfo {
    VFObject* object = nullptr;
    std::string keyPath;
    KeyValueChange kind = KeyValueChange::Setting;
    Value oldValue;
    Value newValue;
    std::vector<size_t> indexes;
    bool isPrior = false;
};

using KeyValueObserver = std::function<void(const KeyValueChangeInfo&)>;

// 0 is never a valid token.
using KeyValueObserverToken = uint64_t;

// Evaluates a dotted key path from `root`: a key of an object reads through
// valueForKey, a key of a dictionary reads its entry, a key of an array maps
// over the elements, and "@count", "@sum.k", "@min.k", "@max.k" reduce an
// array (nulls are skipped; @sum of nothing is 0, @min/@max of nothing null).
// An unknown operator logs and answers null.
Value valueForKeyPath(const Value& root, std::string_view keyPath);

// Puts `value` under `key` unless it equals `defaultValue`, so that debug
// dictionaries show only what differs from the default.
void setDebugValue(ValueDictionary& dictionary, std::string key, Value value, const Value& defaultValue);

} // namespace zk
