#pragma once
// Small operations on property-list dictionaries and arrays that the
// diagram model's readers and writers share: numbers stored only when they
// differ from a default, copies with one key set or removed, arrays made
// from an index function and kept sorted, and work queued to run once.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The value is stored as a number; the key is left out (removed) when the
// value equals the default.
void setDoubleValue(ValueDictionary& dictionary, std::string_view key, double value, double defaultValue);
void setDoubleValue(ValueDictionary& dictionary, std::string_view key, double value);
// Single precision: the stored number is the value rounded to a float.
void setFloatValue(ValueDictionary& dictionary, std::string_view key, float value);
void setIntegerValue(ValueDictionary& dictionary, std::string_view key, int64_t value);
void setIntValue(ValueDictionary& dictionary, std::string_view key, int32_t value);
void setUnsignedIntValue(ValueDictionary& dictionary, std::string_view key, uint32_t value);
void setBoolValue(ValueDictionary& dictionary, std::string_view key, bool value);
// Sets the key only when there is a value.
void setObject(ValueDictionary& dictionary, std::string_view key, const std::optional<Value>& value);
// The number under the key as a float, or the default when it is absent or
// not a number.
float floatForKey(const ValueDictionary& dictionary, std::string_view key, float defaultValue);

// Copies with the key set, or removed when there is no value.
ValueDictionary dictionaryWithPossiblyRemovedObject(const ValueDictionary& dictionary, const std::optional<Value>& value,
                                                    std::string_view key);
ValueDictionary dictionaryWithObject(const ValueDictionary& dictionary, const Value& value, std::string_view key);
ValueDictionary dictionaryWithObjectRemovedForKey(const ValueDictionary& dictionary, std::string_view key);

// count elements, element i being valueAtIndex(i).
template <typename F> auto arrayWithCount(size_t count, F valueAtIndex)
{
    std::vector<decltype(valueAtIndex(size_t()))> array;
    array.reserve(count);
    for (size_t i = 0; i < count; ++i)
        array.push_back(valueAtIndex(i));
    return array;
}

// Where an object belongs in an array sorted by `less` (after any equal
// ones): 0 to the array's count.
template <typename T, typename Less>
size_t indexWhereObjectWouldBelong(const T& object, const std::vector<T>& array, Less less)
{
    return size_t(std::upper_bound(array.begin(), array.end(), object, less) - array.begin());
}

template <typename T, typename Less> void insertObjectInArraySorted(const T& object, std::vector<T>& array, Less less)
{
    array.insert(array.begin() + ptrdiff_t(indexWhereObjectWouldBelong(object, array, less)), object);
}

// Runs the work for this object and selector once, on a later turn of the
// main loop, however often it is queued before it runs. The object is kept
// alive until then.
void queueSelectorOnce(const Ref<Object>& object, std::string_view selector, std::function<void()> work);

} // namespace zk
