#pragma once
// A value that changes on given days: an initial value that holds before the
// first change, then changes, each a day number and the value that holds
// from that day until the next change. Values are numbers in practice
// (units, loads, percentages) and are compared numerically; other values
// compare by equality only.
//
// Invariants: the day and value lists have the same length; change days
// ascend strictly and lie within -730000 ... 730000. Readers of archives and
// XML keep them, whatever the input holds.
//
// Built by one piece of code, then only read; no locking.

#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

// Two day numbers; which end is included is said at each operation.
struct ZKDayRange {
    int64_t first = 0;
    int64_t second = 0;
    friend bool operator==(const ZKDayRange&, const ZKDayRange&) = default;
};

class ZKTimeVaryingValue : public VFObject, public XMLArchiving {
public:
    static constexpr int64_t minimumDayNumber = -730000;
    static constexpr int64_t maximumDayNumber = 730000;

    explicit ZKTimeVaryingValue(Value initialValue = Value());
    // {"initial", "days", "values"}. Entries beyond the shorter list, days
    // outside the day range and days that do not ascend are dropped.
    explicit ZKTimeVaryingValue(const ValueDictionary& archiveDictionary);
    // {"initial": the initial value, or the single-precision 0 without one;
    // "days"; "values"}.
    ValueDictionary archiveDictionary() const;

    const Value& initialValue() const { return initialValue_; }
    void setInitialValue(Value value) { initialValue_ = std::move(value); }
    const ValueArray& allSubsequentValues() const { return values_; }
    const std::vector<int64_t>& dayNumbers() const { return dayNumbers_; }

    // The last change's value; the initial value without changes.
    const Value& finalValue() const;
    const Value& minimumValue() const;
    const Value& maximumValue() const;
    // Time 0 of the first and last change day; null without changes.
    Ref<ZKDateTime> firstDate() const;
    Ref<ZKDateTime> lastDate() const;

    // The value in effect on a day and, when asked, the days over which it
    // holds: from range.first (inclusive) to range.second (exclusive; 730000
    // when no change follows; -730000 as first when no change precedes).
    const Value& valueOnDayNumber(int64_t dayNumber, ZKDayRange* validWithinRange = nullptr) const;
    const Value& valueOnDate(const ZKDateTime& date) const { return valueOnDayNumber(date.dayNumber()); }

    // Makes the value hold from that day to the next change. Nothing changes
    // when it is already in effect; a later change with the same value stays.
    // A day outside -730000 ... 730000 is a programming error.
    void setValue(const Value& value, int64_t onDayNumber);
    // Key-value coding's setter stays reachable beside the day setters.
    using VFObject::setValue;
    void setValue(const Value& value, const ZKDateTime& onDate) { setValue(value, onDate.dayNumber()); }

    using Combiner = std::function<Value(const Value& receiverValue, const Value& otherValue)>;
    // A new value of op(receiver, other) over all days.
    Ref<ZKTimeVaryingValue> zipWithValues(const ZKTimeVaryingValue& other, const Combiner& op) const;

    // op(accumulator, value, first day, last day) over consecutive closed
    // ranges of days that cover range.first ... range.second (both
    // inclusive), each with the value in effect on every one of its days.
    // A range whose end is before its start gives the accumulator unchanged.
    using Folder = std::function<Value(const Value& accumulator, const Value& value, int64_t first, int64_t last)>;
    Value foldInRange(ZKDayRange range, Value withInitialValue, const Folder& op) const;

    // A new value: withInitialValue before range.first, the receiver's values
    // from range.first up to the day before range.second, endingValue from
    // range.second on.
    Ref<ZKTimeVaryingValue> subValueInRange(ZKDayRange range, const Value& withInitialValue,
                                            const Value& endingValue) const;

    // One "date: value\n" line per change.
    std::string description() const;

    // --- XML: "initial-value", then one "value" per change with its
    // "day-number" attribute. The reader also accepts change elements named
    // "day". Malformed numbers or days fail with an error and leave the
    // receiver as it was.
    static const char* classXMLElementName() { return "time-varying-value"; }
    std::string xmlElementName() const override { return classXMLElementName(); }
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;

    // Numbers compare numerically (1 equals 1.0); other values by equality.
    static bool valuesEqual(const Value& a, const Value& b);
    // -1, 0 or 1 for numbers and strings; 0 for other values.
    static int compareValues(const Value& a, const Value& b);

protected:
    // Appends a change after the last one unless the value equals the final
    // value; the caller guarantees the day is after the last change day.
    void appendDayNumber(int64_t dayNumber, const Value& andValue);

private:
    // The index of the first change day at or after the day.
    size_t indexAtOrAfter(int64_t dayNumber) const;

    Value initialValue_;
    std::vector<int64_t> dayNumbers_;
    ValueArray values_;
};

// Walks a time-varying value's changes in both directions. Position -1 is
// the initial value (the beginning), 0 ... n-1 the changes, and past the last
// change the end. The value must not change while it is walked.
class ZKTimeVaryingValueEnumerator : public Object {
public:
    static constexpr int64_t pastEnd = 2147483647;

    explicit ZKTimeVaryingValueEnumerator(Ref<ZKTimeVaryingValue> timeVaryingValue)
        : timeVaryingValue_(std::move(timeVaryingValue)) {}

    int64_t currentIndex() const { return currentIndex_; }
    bool isAtBeginning() const { return currentIndex_ == -1; }
    bool isAtEnd() const { return currentIndex_ == pastEnd; }
    // distantPast at the beginning, distantFuture at the end, else time 0 of
    // the change day.
    Ref<ZKDateTime> currentDate() const;
    // The initial value at the beginning, the final value at the end, else
    // the change's value.
    const Value& currentValue() const;
    void moveToNextValue();
    void moveToPreviousValue();
    // To the last change strictly before the date's day; the beginning when
    // there is none.
    void moveToValueBeforeDate(const ZKDateTime& date);
    // To the first change on or after the date's day; the end when there is
    // none.
    void moveToValueAfterDate(const ZKDateTime& date);

private:
    Ref<ZKTimeVaryingValue> timeVaryingValue_;
    int64_t currentIndex_ = -1;
};

} // namespace zk
