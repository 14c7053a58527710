#include "StrovaneShapes/VaroFoundation/VFCollectionOperations.h"

#include "Platform/Foundation/RunLoop.h"

#include <mutex>
#include <set>
#include <utility>

namespace zk {

void setDoubleValue(ValueDictionary& dictionary, std::string_view key, double value, double defaultValue)
{
    if (value == defaultValue) {
        if (auto it = dictionary.find(key); it != dictionary.end())
            dictionary.erase(it);
        return;
    }
    setDoubleValue(dictionary, key, value);
}

void setDoubleValue(ValueDictionary& dictionary, std::string_view key, double value)
{
    dictionary.insert_or_assign(std::string(key), Value(value));
}

void setFloatValue(ValueDictionary& dictionary, std::string_view key, float value)
{
    dictionary.insert_or_assign(std::string(key), Value(value));
}

void setIntegerValue(ValueDictionary& dictionary, std::string_view key, int64_t value)
{
    dictionary.insert_or_assign(std::string(key), Value(static_cast<long long>(value)));
}

void setIntValue(ValueDictionary& dictionary, std::string_view key, int32_t value)
{
    dictionary.insert_or_assign(std::string(key), Value(int(value)));
}

void setUnsignedIntValue(ValueDictionary& dictionary, std::string_view key, uint32_t value)
{
    dictionary.insert_or_assign(std::string(key), Value(static_cast<long long>(value)));
}

void setBoolValue(ValueDictionary& dictionary, std::string_view key, bool value)
{
    dictionary.insert_or_assign(std::string(key), Value(value));
}

void setObject(ValueDictionary& dictionary, std::string_view key, const std::optional<Value>& value)
{
    if (value)
        dictionary.insert_or_assign(std::string(key), *value);
}

float floatForKey(const ValueDictionary& dictionary, std::string_view key, float defaultValue)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isNumber())
        return defaultValue;
    return it->second.floatValue();
}

ValueDictionary dictionaryWithPossiblyRemovedObject(const ValueDictionary& dictionary, const std::optional<Value>& value,
                                                    std::string_view key)
{
    return value ? dictionaryWithObject(dictionary, *value, key) : dictionaryWithObjectRemovedForKey(dictionary, key);
}

ValueDictionary dictionaryWithObject(const ValueDictionary& dictionary, const Value& value, std::string_view key)
{
    ValueDictionary copy = dictionary;
    copy.insert_or_assign(std::string(key), value);
    return copy;
}

ValueDictionary dictionaryWithObjectRemovedForKey(const ValueDictionary& dictionary, std::string_view key)
{
    ValueDictionary copy = dictionary;
    if (auto it = copy.find(key); it != copy.end())
        copy.erase(it);
    return copy;
}

void queueSelectorOnce(const Ref<Object>& object, std::string_view selector, std::function<void()> work)
{
    // Pending (object, selector) pairs; an entry leaves the set just before
    // its work runs, so work queued while it runs runs again later.
    static std::mutex lock;
    static std::set<std::pair<const Object*, std::string>> pending;
    std::pair<const Object*, std::string> entry(object.get(), std::string(selector));
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!pending.insert(entry).second)
            return;
    }
    RunLoop::main().post([object, entry, work = std::move(work)] {
        {
            std::lock_guard<std::mutex> guard(lock);
            pending.erase(entry);
        }
        work();
    });
}

} // namespace zk
