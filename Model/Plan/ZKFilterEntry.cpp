#include "Model/Plan/ZKFilterEntry.h"

namespace zk {

const char* const VAFilterEntryEditorKeyPath = "VAFilterEntryEditorKeyPath";
const char* const VAFilterEntryEditorOperator = "VAFilterEntryEditorOperator";
const char* const VAFilterEntryEditorValue = "VAFilterEntryEditorValue";

std::optional<std::string> ZKFilterEntry::keyPath() const
{
    std::lock_guard lock(mutex_);
    return keyPath_;
}

void ZKFilterEntry::setKeyPath(std::optional<std::string> keyPath)
{
    std::lock_guard lock(mutex_);
    keyPath_ = std::move(keyPath);
}

std::optional<std::string> ZKFilterEntry::operatorString() const
{
    std::lock_guard lock(mutex_);
    return operator_;
}

void ZKFilterEntry::setOperatorString(std::optional<std::string> operatorString)
{
    std::lock_guard lock(mutex_);
    operator_ = std::move(operatorString);
}

Value ZKFilterEntry::value() const
{
    std::lock_guard lock(mutex_);
    return value_;
}

void ZKFilterEntry::setValue(Value value)
{
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
}

int32_t ZKFilterEntry::units() const
{
    std::lock_guard lock(mutex_);
    return units_;
}

void ZKFilterEntry::setUnits(int32_t units)
{
    std::lock_guard lock(mutex_);
    units_ = units;
}

std::optional<std::string> ZKFilterEntry::unitsArchiveString() const
{
    switch (units()) {
    case 1: return "seconds";
    case 60: return "minute";
    case 3600: return "hours";
    case 86400: return "days";
    case 604800: return "weeks";
    case 2592000: return "months";
    case 31536000: return "years";
    default: return std::nullopt;
    }
}

namespace {

// A key path or operator of the dictionary: texts only, since any other
// value would stand where a text is expected.
std::optional<std::string> stringForKey(const ValueDictionary& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->second.isString())
        return std::nullopt;
    return found->second.stringValue();
}

} // namespace

void ZKFilterEntry::loadFromArchiveDictionary(const ValueDictionary& dictionary)
{
    auto value = dictionary.find(VAFilterEntryEditorValue);
    setValue(value == dictionary.end() ? Value() : value->second);
    setKeyPath(stringForKey(dictionary, VAFilterEntryEditorKeyPath));
    setOperatorString(stringForKey(dictionary, VAFilterEntryEditorOperator));
}

} // namespace zk
