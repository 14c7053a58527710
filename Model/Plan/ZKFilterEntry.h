#pragma once
// One row of a filter in the entry-based form of a filter editor: a key
// path, an operator, a value and, for durations, the unit the value was
// typed in. Filled from the editor's dictionary by loadFromArchiveDictionary.
//
// Every property is read and written under the entry's lock, so an entry may
// be shared between threads.

#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace zk {

// Keys of the editor's dictionary.
extern const char* const VAFilterEntryEditorKeyPath;
extern const char* const VAFilterEntryEditorOperator;
extern const char* const VAFilterEntryEditorValue;

class ZKFilterEntry : public VFObject {
public:
    ZKFilterEntry() = default;

    // The attribute that the row tests; none when not set.
    std::optional<std::string> keyPath() const;
    void setKeyPath(std::optional<std::string> keyPath);
    // The comparison ("==", "<=", ...); none when not set. ("operator" is a
    // C++ keyword.)
    std::optional<std::string> operatorString() const;
    void setOperatorString(std::optional<std::string> operatorString);
    // The value compared with; null when not set.
    Value value() const;
    void setValue(Value value);
    using VFObject::setValue;
    // Seconds per unit of a duration value (1, 60, 3600, 86400, 604800,
    // 2592000 or 31536000).
    int32_t units() const;
    void setUnits(int32_t units);

    // "seconds", "minute", "hours", "days", "weeks", "months" or "years" for
    // the units above; none for any other number.
    std::optional<std::string> unitsArchiveString() const;

    // Sets the value, the key path and the operator, in this order, from the
    // dictionary's keys VAFilterEntryEditorValue, VAFilterEntryEditorKeyPath
    // and VAFilterEntryEditorOperator. A missing key sets none; a key path or
    // operator that is not a string sets none too. Units are not read.
    void loadFromArchiveDictionary(const ValueDictionary& dictionary);

private:
    mutable std::mutex mutex_;
    std::optional<std::string> keyPath_;
    std::optional<std::string> operator_;
    Value value_;
    int32_t units_ = 0;
};

} // namespace zk
