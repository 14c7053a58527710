#include "Model/WorkTime/ZKTimeVaryingValue.h"

#include "Model/WorkTime/SystemDateExtensions.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace zk {

namespace {

bool inDayRange(int64_t day)
{
    return day >= ZKTimeVaryingValue::minimumDayNumber && day <= ZKTimeVaryingValue::maximumDayNumber;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A whole text as a finite single-precision number; "+" is allowed before
// it, nothing after it.
std::optional<float> floatFromText(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> integerFromText(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string valueDescription(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return "(null)";
    case Value::Type::Bool:
        return value.boolValue() ? "1" : "0";
    case Value::Type::Integer:
        return std::to_string(value.integerValue());
    case Value::Type::Real:
        return VFXMLStringFromDouble(value.doubleValue());
    case Value::Type::String:
        return value.stringValue();
    default:
        return "<value>";
    }
}

bool xmlFailure(Error* error, const std::string& message)
{
    return fail(error, VFXMLErrorDomain, VFXMLParseError, "time-varying-value: " + message);
}

} // namespace

bool ZKTimeVaryingValue::valuesEqual(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return a.doubleValue() == b.doubleValue();
    return a == b;
}

int ZKTimeVaryingValue::compareValues(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        const double x = a.doubleValue(), y = b.doubleValue();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isString() && b.isString()) {
        const int c = a.stringValue().compare(b.stringValue());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

ZKTimeVaryingValue::ZKTimeVaryingValue(Value initialValue) : initialValue_(std::move(initialValue)) {}

ZKTimeVaryingValue::ZKTimeVaryingValue(const ValueDictionary& archive)
    : ZKTimeVaryingValue(archive.count("initial") ? archive.at("initial") : Value())
{
    const auto days = archive.find("days");
    const auto values = archive.find("values");
    if (days == archive.end() || values == archive.end())
        return;
    const ValueArray& dayList = days->second.arrayValue();
    const ValueArray& valueList = values->second.arrayValue();
    // Lists of different lengths are taken up to the shorter one; days that
    // are not whole numbers in range, or do not ascend, would break every
    // lookup and are dropped.
    const size_t n = std::min(dayList.size(), valueList.size());
    for (size_t i = 0; i < n; ++i) {
        const Value& d = dayList[i];
        if (!d.isNumber())
            continue;
        const double day = d.doubleValue();
        if (!(day >= double(minimumDayNumber) && day <= double(maximumDayNumber)) || day != std::floor(day))
            continue;
        if (!dayNumbers_.empty() && int64_t(day) <= dayNumbers_.back())
            continue;
        dayNumbers_.push_back(int64_t(day));
        values_.push_back(valueList[i]);
    }
}

ValueDictionary ZKTimeVaryingValue::archiveDictionary() const
{
    ValueArray days;
    days.reserve(dayNumbers_.size());
    for (int64_t day : dayNumbers_)
        days.push_back(Value(day));
    return {{"initial", initialValue_.isNull() ? Value(0.0f) : initialValue_},
            {"days", Value(std::move(days))},
            {"values", Value(values_)}};
}

const Value& ZKTimeVaryingValue::finalValue() const
{
    return values_.empty() ? initialValue_ : values_.back();
}

const Value& ZKTimeVaryingValue::minimumValue() const
{
    const Value* candidate = &initialValue_;
    for (size_t i = values_.size(); i-- > 0;)
        if (compareValues(values_[i], *candidate) == -1)
            candidate = &values_[i];
    return *candidate;
}

const Value& ZKTimeVaryingValue::maximumValue() const
{
    const Value* candidate = &initialValue_;
    for (size_t i = values_.size(); i-- > 0;)
        if (compareValues(values_[i], *candidate) == 1)
            candidate = &values_[i];
    return *candidate;
}

Ref<ZKDateTime> ZKTimeVaryingValue::firstDate() const
{
    return dayNumbers_.empty() ? nullptr : make<ZKDateTime>(dayNumbers_.front(), 0.0);
}

Ref<ZKDateTime> ZKTimeVaryingValue::lastDate() const
{
    return dayNumbers_.empty() ? nullptr : make<ZKDateTime>(dayNumbers_.back(), 0.0);
}

size_t ZKTimeVaryingValue::indexAtOrAfter(int64_t dayNumber) const
{
    return size_t(std::lower_bound(dayNumbers_.begin(), dayNumbers_.end(), dayNumber) - dayNumbers_.begin());
}

const Value& ZKTimeVaryingValue::valueOnDayNumber(int64_t dayNumber, ZKDayRange* range) const
{
    const size_t n = dayNumbers_.size();
    ZKDayRange r{minimumDayNumber, maximumDayNumber};
    const Value* value = &initialValue_;
    if (n > 0) {
        const size_t i = indexAtOrAfter(dayNumber);
        if (i == n) {
            r = {dayNumbers_[n - 1], maximumDayNumber};
            value = &values_[n - 1];
        } else if (dayNumbers_[i] == dayNumber) {
            r = {dayNumber, i + 1 < n ? dayNumbers_[i + 1] : maximumDayNumber};
            value = &values_[i];
        } else if (i == 0) {
            r = {minimumDayNumber, dayNumbers_[0]};
        } else {
            r = {dayNumbers_[i - 1], dayNumbers_[i]};
            value = &values_[i - 1];
        }
    }
    if (range)
        *range = r;
    return *value;
}

void ZKTimeVaryingValue::setValue(const Value& value, int64_t onDayNumber)
{
    ZK_ASSERT(inDayRange(onDayNumber), "day number out of range");
    const size_t i = indexAtOrAfter(onDayNumber);
    const bool changesThatDay = i < dayNumbers_.size() && dayNumbers_[i] == onDayNumber;
    const Value& current = changesThatDay ? values_[i] : (i > 0 ? values_[i - 1] : initialValue_);
    if (valuesEqual(value, current))
        return;
    if (changesThatDay) {
        values_[i] = value;
        return;
    }
    dayNumbers_.insert(dayNumbers_.begin() + std::ptrdiff_t(i), onDayNumber);
    values_.insert(values_.begin() + std::ptrdiff_t(i), value);
}

void ZKTimeVaryingValue::appendDayNumber(int64_t dayNumber, const Value& andValue)
{
    if (valuesEqual(andValue, finalValue()))
        return;
    dayNumbers_.push_back(dayNumber);
    values_.push_back(andValue);
}

Ref<ZKTimeVaryingValue> ZKTimeVaryingValue::zipWithValues(const ZKTimeVaryingValue& other, const Combiner& op) const
{
    Ref<ZKTimeVaryingValue> result = make<ZKTimeVaryingValue>(op(initialValue_, other.initialValue_));
    Value a = initialValue_, b = other.initialValue_;
    size_t i = 0, j = 0;
    const size_t n = dayNumbers_.size(), m = other.dayNumbers_.size();
    while (i < n && j < m) {
        const int64_t r = dayNumbers_[i], o = other.dayNumbers_[j];
        if (r <= o)
            a = values_[i];
        if (o <= r)
            b = other.values_[j];
        result->appendDayNumber(std::min(r, o), op(a, b));
        if (r <= o)
            ++i;
        if (o <= r)
            ++j;
    }
    for (; i < n; ++i)
        result->appendDayNumber(dayNumbers_[i], op(values_[i], other.finalValue()));
    for (; j < m; ++j)
        result->appendDayNumber(other.dayNumbers_[j], op(finalValue(), other.values_[j]));
    return result;
}

Value ZKTimeVaryingValue::foldInRange(ZKDayRange range, Value accumulator, const Folder& op) const
{
    const int64_t last = range.second;
    if (last < range.first)
        return accumulator;
    int64_t d = range.first;
    for (;;) {
        const Value& v = valueOnDayNumber(d);
        // The next change after d; the range runs to the day before it.
        const auto next = std::upper_bound(dayNumbers_.begin(), dayNumbers_.end(), d);
        const int64_t e = (next != dayNumbers_.end() && *next <= last) ? *next - 1 : last;
        accumulator = op(accumulator, v, d, e);
        if (e == last)
            return accumulator;
        d = e + 1;
    }
}

Ref<ZKTimeVaryingValue> ZKTimeVaryingValue::subValueInRange(ZKDayRange range, const Value& withInitialValue,
                                                            const Value& endingValue) const
{
    Ref<ZKTimeVaryingValue> result = make<ZKTimeVaryingValue>(withInitialValue);
    for (size_t i = indexAtOrAfter(range.first); i < dayNumbers_.size() && dayNumbers_[i] < range.second; ++i) {
        result->dayNumbers_.push_back(dayNumbers_[i]);
        result->values_.push_back(values_[i]);
    }
    if (!valuesEqual(result->finalValue(), endingValue))
        result->setValue(endingValue, range.second);
    const Value& atFirst = valueOnDayNumber(range.first);
    if (!valuesEqual(atFirst, withInitialValue))
        result->setValue(atFirst, range.first);
    return result;
}

std::string ZKTimeVaryingValue::description() const
{
    static const DateFormatter formatter("yyyy-MM-dd");
    std::string text;
    for (size_t i = 0; i < dayNumbers_.size(); ++i)
        text += formatter.stringFromDate(dateWithDayNumber(dayNumbers_[i])) + ": " + valueDescription(values_[i]) +
                "\n";
    return text;
}

bool ZKTimeVaryingValue::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext*, Error*)
{
    document.appendElement("initial-value", initialValue_.floatValue());
    for (size_t i = 0; i < dayNumbers_.size(); ++i) {
        Ref<VFXMLElement> element = document.appendElement("value", values_[i].floatValue());
        element->setAttribute("day-number", static_cast<int32_t>(dayNumbers_[i]));
    }
    return true;
}

// Reads into locals and stores only when everything read, so that a
// malformed element leaves the value as it was. Change elements are written
// as "value"; older readers looked for "day", which is accepted too.
bool ZKTimeVaryingValue::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext*, Error* error)
{
    std::optional<float> initial;
    if (cursor.openNextChildElementNamed("initial-value")) {
        const std::string text = VFCharacterDataFromElement(cursor.currentElement());
        cursor.closeElement();
        if (!trimmed(text).empty()) {
            initial = floatFromText(text);
            if (!initial)
                return xmlFailure(error, "initial value \"" + text + "\" is not a number");
        }
    }

    std::vector<int64_t> days;
    ValueArray values;
    for (;;) {
        Ref<VFXMLElement> next = cursor.peekNextChildElement();
        if (!next || (next->name() != "value" && next->name() != "day"))
            break;
        cursor.openNextChildElement();
        const std::optional<std::string> dayText = cursor.attributeNamed("day-number");
        const std::string text = VFCharacterDataFromElement(cursor.currentElement());
        cursor.closeElement();

        const std::optional<int64_t> day = dayText ? integerFromText(*dayText) : std::nullopt;
        if (!day || !inDayRange(*day))
            return xmlFailure(error, "day number \"" + dayText.value_or("") + "\" is missing or out of range");
        if (!days.empty() && *day <= days.back())
            return xmlFailure(error, "day number " + std::to_string(*day) + " does not follow " +
                                         std::to_string(days.back()));
        const std::optional<float> value = floatFromText(text);
        if (!value)
            return xmlFailure(error, "value \"" + text + "\" of day " + std::to_string(*day) + " is not a number");
        days.push_back(*day);
        values.push_back(Value(*value));
    }

    if (initial)
        initialValue_ = Value(*initial);
    dayNumbers_.insert(dayNumbers_.end(), days.begin(), days.end());
    values_.insert(values_.end(), values.begin(), values.end());
    return true;
}

// --- Enumerator

Ref<ZKDateTime> ZKTimeVaryingValueEnumerator::currentDate() const
{
    if (isAtBeginning())
        return ZKDateTime::distantPast();
    if (isAtEnd())
        return ZKDateTime::distantFuture();
    return make<ZKDateTime>(timeVaryingValue_->dayNumbers()[size_t(currentIndex_)], 0.0);
}

const Value& ZKTimeVaryingValueEnumerator::currentValue() const
{
    if (isAtBeginning())
        return timeVaryingValue_->initialValue();
    if (isAtEnd())
        return timeVaryingValue_->finalValue();
    return timeVaryingValue_->allSubsequentValues()[size_t(currentIndex_)];
}

void ZKTimeVaryingValueEnumerator::moveToNextValue()
{
    if (isAtEnd())
        return;
    ++currentIndex_;
    if (currentIndex_ >= int64_t(timeVaryingValue_->dayNumbers().size()))
        currentIndex_ = pastEnd;
}

void ZKTimeVaryingValueEnumerator::moveToPreviousValue()
{
    if (isAtBeginning())
        return;
    if (isAtEnd()) {
        currentIndex_ = int64_t(timeVaryingValue_->dayNumbers().size()) - 1;
        return;
    }
    --currentIndex_;
}

void ZKTimeVaryingValueEnumerator::moveToValueBeforeDate(const ZKDateTime& date)
{
    const std::vector<int64_t>& days = timeVaryingValue_->dayNumbers();
    const int64_t i = std::lower_bound(days.begin(), days.end(), date.dayNumber()) - days.begin();
    currentIndex_ = i - 1;
}

void ZKTimeVaryingValueEnumerator::moveToValueAfterDate(const ZKDateTime& date)
{
    const std::vector<int64_t>& days = timeVaryingValue_->dayNumbers();
    const int64_t i = std::lower_bound(days.begin(), days.end(), date.dayNumber()) - days.begin();
    currentIndex_ = i == int64_t(days.size()) ? pastEnd : i;
}

} // namespace zk
