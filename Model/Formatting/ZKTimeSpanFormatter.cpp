#include "Model/Formatting/ZKTimeSpanFormatter.h"

#include "Model/Plan/ZKProject.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <cmath>
#include <limits>

namespace zk {

namespace {

// Hours per unit stay above zero; values that are not numbers or do not fit
// a float (from a file) count as missing.
float clampedHours(double hours)
{
    if (!(hours > 0) || !std::isfinite(hours) || hours > std::numeric_limits<float>::max())
        return 0.1f;
    return float(hours);
}

struct FlagAccess {
    const char* attribute;
    const char* archiveKey;
    bool (VFTimeSpanFormatter::*get)() const;
    void (VFTimeSpanFormatter::*set)(bool);
};

// The unit flags in the order they are written.
constexpr FlagAccess flags[] = {
    {"seconds", "displaySeconds", &VFTimeSpanFormatter::displaySeconds, &VFTimeSpanFormatter::setDisplaySeconds},
    {"minutes", "displayMinutes", &VFTimeSpanFormatter::displayMinutes, &VFTimeSpanFormatter::setDisplayMinutes},
    {"hours", "displayHours", &VFTimeSpanFormatter::displayHours, &VFTimeSpanFormatter::setDisplayHours},
    {"days", "displayDays", &VFTimeSpanFormatter::displayDays, &VFTimeSpanFormatter::setDisplayDays},
    {"weeks", "displayWeeks", &VFTimeSpanFormatter::displayWeeks, &VFTimeSpanFormatter::setDisplayWeeks},
    {"months", "displayMonths", &VFTimeSpanFormatter::displayMonths, &VFTimeSpanFormatter::setDisplayMonths},
    {"years", "displayYears", &VFTimeSpanFormatter::displayYears, &VFTimeSpanFormatter::setDisplayYears},
};

struct HoursAccess {
    const char* attribute;
    const char* archiveKey;
    float (VFTimeSpanFormatter::*get)() const;
    void (VFTimeSpanFormatter::*set)(float);
};

// Day first: setting the day resets the others, which are then set.
constexpr HoursAccess hours[] = {
    {"hours-per-day", "hoursPerDay", &VFTimeSpanFormatter::hoursPerDay, &VFTimeSpanFormatter::setHoursPerDay},
    {"hours-per-week", "hoursPerWeek", &VFTimeSpanFormatter::hoursPerWeek, &VFTimeSpanFormatter::setHoursPerWeek},
    {"hours-per-month", "hoursPerMonth", &VFTimeSpanFormatter::hoursPerMonth,
     &VFTimeSpanFormatter::setHoursPerMonth},
    {"hours-per-year", "hoursPerYear", &VFTimeSpanFormatter::hoursPerYear, &VFTimeSpanFormatter::setHoursPerYear},
};

} // namespace

// Announces a settings change once, around the outermost setter.
struct ZKTimeSpanFormatter::ChangeNotice {
    explicit ChangeNotice(const ZKTimeSpanFormatter& f) : formatter(f)
    {
        if (formatter.announcing_++ == 0)
            formatter.announceChange(true);
    }
    ~ChangeNotice()
    {
        if (--formatter.announcing_ == 0)
            formatter.announceChange(false);
    }
    const ZKTimeSpanFormatter& formatter;
};

ZKTimeSpanFormatter::ZKTimeSpanFormatter() = default;
ZKTimeSpanFormatter::~ZKTimeSpanFormatter() = default;

ZKProject* ZKTimeSpanFormatter::project() const
{
    return project_.lock().get();
}

void ZKTimeSpanFormatter::setProject(ZKProject* project)
{
    project_ = project;
}

void ZKTimeSpanFormatter::announceChange(bool isPrior) const
{
    if (Ref<ZKProject> p = project_.lock())
        p->sharedFormatterDidChange(*this, isPrior);
}

void ZKTimeSpanFormatter::setHoursPerDay(float v)
{
    ChangeNotice notice(*this);
    const float day = clampedHours(v);
    VFTimeSpanFormatter::setHoursPerDay(day);
    setHoursPerWeek(5 * day);
    setHoursPerMonth(20 * day);
    setHoursPerYear(240 * day);
}

void ZKTimeSpanFormatter::setHoursPerWeek(float v)
{
    ChangeNotice notice(*this);
    VFTimeSpanFormatter::setHoursPerWeek(clampedHours(v));
}

void ZKTimeSpanFormatter::setHoursPerMonth(float v)
{
    ChangeNotice notice(*this);
    VFTimeSpanFormatter::setHoursPerMonth(clampedHours(v));
}

void ZKTimeSpanFormatter::setHoursPerYear(float v)
{
    ChangeNotice notice(*this);
    VFTimeSpanFormatter::setHoursPerYear(clampedHours(v));
}

#define ZK_FLAG_SETTER(Name)                      \
    void ZKTimeSpanFormatter::set##Name(bool v)   \
    {                                             \
        ChangeNotice notice(*this);               \
        VFTimeSpanFormatter::set##Name(v);        \
    }
ZK_FLAG_SETTER(DisplaySeconds)
ZK_FLAG_SETTER(DisplayMinutes)
ZK_FLAG_SETTER(DisplayHours)
ZK_FLAG_SETTER(DisplayDays)
ZK_FLAG_SETTER(DisplayWeeks)
ZK_FLAG_SETTER(DisplayMonths)
ZK_FLAG_SETTER(DisplayYears)
#undef ZK_FLAG_SETTER

// --- Texts

std::string ZKTimeSpanFormatter::stringForObjectValue(const Value& value) const
{
    if (!value.isArray())
        return VFTimeSpanFormatter::stringForObjectValue(value);
    const ValueArray& values = value.arrayValue();
    if (values.empty() || !values.front().isNumber())
        return {};
    if (values.size() == 1)
        return VFTimeSpanFormatter::stringForObjectValue(values.front());
    const double first = values.front().doubleValue();
    for (const Value& v : values)
        if (!v.isNumber() || v.doubleValue() != first)
            return {};
    return VFTimeSpanFormatter::stringForObjectValue(Value(float(first)));
}

std::string ZKTimeSpanFormatter::stringForObjectValue(const ZKTimeSpanObjectValue& value) const
{
    if (const float* seconds = std::get_if<float>(&value))
        return VFTimeSpanFormatter::stringForObjectValue(Value(*seconds));
    if (const VFTimeSpan* span = std::get_if<VFTimeSpan>(&value))
        return VFTimeSpanFormatter::stringForObjectValue(*span);
    return {};
}

bool ZKTimeSpanFormatter::getObjectValue(ZKTimeSpanObjectValue* objectValue, std::string_view string,
                                         std::string* errorDescription) const
{
    std::string read(string);
    std::optional<VFTimeSpan> span = timeSpanValueForString(read);
    if (!span) {
        // A bare unit means one of it: "d" is one day.
        read = "1" + read;
        span = timeSpanValueForString(read, errorDescription);
        if (!span)
            return false;
    }
    if (span->floatValue() < 0) {
        if (errorDescription)
            *errorDescription = formatLocalized(
                localizedString("Negative time intervals are not supported in Zarvik.  Found \"%@\" in input",
                                "ZarvikModel"),
                {read});
        return false;
    }
    if (objectValue)
        *objectValue = objectValueForSpan(*span);
    return true;
}

bool ZKTimeSpanFormatter::isPartialStringValid(std::string_view partialString, std::string* newEditingString,
                                               std::string* errorDescription) const
{
    if (newEditingString)
        *newEditingString = std::string(partialString);
    return getObjectValue(nullptr, partialString, errorDescription);
}

bool ZKTimeSpanFormatter::isPartialStringValid(std::string_view proposedString, std::string* errorDescription) const
{
    return getObjectValue(nullptr, proposedString, errorDescription);
}

// --- Conversions and stepping

VFTimeSpan ZKTimeSpanFormatter::timeSpanValue(const ZKTimeSpanObjectValue& value) const
{
    if (const VFTimeSpan* span = std::get_if<VFTimeSpan>(&value))
        return *span;
    if (const float* seconds = std::get_if<float>(&value)) {
        // Written and read back, so that the span has the units the user
        // sees.
        const std::string text = VFTimeSpanFormatter::stringForObjectValue(Value(*seconds));
        if (std::optional<VFTimeSpan> span = timeSpanValueForString(text))
            return *span;
        return timeSpanValueForNumberValue(Value(*seconds));
    }
    return VFTimeSpan(*this);
}

ZKTimeSpanObjectValue ZKTimeSpanFormatter::objectValueForSpan(const VFTimeSpan& span) const
{
    if (shouldReturnNumber())
        return span.floatValue();
    return span;
}

void ZKTimeSpanFormatter::step(VFTimeSpan& span, bool large, float sign, bool* changed) const
{
    *changed = true;
    const bool h = displayHours(), d = displayDays(), w = displayWeeks(), m = displayMonths(), y = displayYears();
    if (!large) {
        if (h)
            span.setHours(span.hours() + sign);
        else if (d)
            span.setDays(span.days() + sign);
        else if (w)
            span.setWeeks(span.weeks() + sign);
        else if (m)
            span.setMonths(span.months() + sign);
        else if (y)
            span.setYears(span.years() + sign);
        return;
    }
    if (h && d)
        span.setDays(span.days() + sign);
    else if (w && (h || d))
        span.setWeeks(span.weeks() + sign);
    else if (m && (h || d || w))
        span.setMonths(span.months() + sign);
    else if (y)
        span.setYears(span.years() + sign * ((m || h || d || w) ? 1 : 10));
    else
        *changed = false;
}

ZKTimeSpanObjectValue ZKTimeSpanFormatter::stepUpValue(const ZKTimeSpanObjectValue& value) const
{
    VFTimeSpan span = timeSpanValue(value);
    bool changed;
    step(span, false, 1, &changed);
    return objectValueForSpan(span);
}

ZKTimeSpanObjectValue ZKTimeSpanFormatter::stepDownValue(const ZKTimeSpanObjectValue& value) const
{
    VFTimeSpan span = timeSpanValue(value);
    bool changed;
    step(span, false, -1, &changed);
    if (span.floatValue() < 0)
        span = VFTimeSpan(*this);
    return objectValueForSpan(span);
}

ZKTimeSpanObjectValue ZKTimeSpanFormatter::largeStepUpValue(const ZKTimeSpanObjectValue& value) const
{
    VFTimeSpan span = timeSpanValue(value);
    bool changed;
    step(span, true, 1, &changed);
    return changed ? objectValueForSpan(span) : value;
}

ZKTimeSpanObjectValue ZKTimeSpanFormatter::largeStepDownValue(const ZKTimeSpanObjectValue& value) const
{
    VFTimeSpan span = timeSpanValue(value);
    bool changed;
    step(span, true, -1, &changed);
    if (!changed)
        return value;
    if (span.floatValue() < 0)
        span = VFTimeSpan(*this);
    return objectValueForSpan(span);
}

// --- Stored forms

void ZKTimeSpanFormatter::undoRegistrationOff(bool off) const
{
    Ref<ZKProject> p = project_.lock();
    UndoManager* undo = p ? p->undoManager() : nullptr;
    if (!undo)
        return;
    if (off)
        undo->disableUndoRegistration();
    else
        undo->enableUndoRegistration();
}

ValueDictionary ZKTimeSpanFormatter::archiveDictionary() const
{
    ValueDictionary dictionary;
    for (const HoursAccess& h : hours)
        dictionary[h.archiveKey] = Value((this->*h.get)());
    for (const FlagAccess& f : flags)
        dictionary[f.archiveKey] = Value((this->*f.get)());
    return dictionary;
}

void ZKTimeSpanFormatter::loadFromArchiveDictionary(const ValueDictionary& dictionary)
{
    undoRegistrationOff(true);
    {
        ChangeNotice notice(*this);
        for (const HoursAccess& h : hours) {
            auto it = dictionary.find(h.archiveKey);
            const double value = it != dictionary.end() && it->second.isNumber() ? it->second.doubleValue() : 0;
            (this->*h.set)(clampedHours(value));
        }
        for (const FlagAccess& f : flags) {
            auto it = dictionary.find(f.archiveKey);
            const bool value = it != dictionary.end() && it->second.isNumber() && it->second.boolValue();
            (this->*f.set)(value);
        }
    }
    undoRegistrationOff(false);
}

void ZKTimeSpanFormatter::writeAttributesXML(const VFTimeSpanFormatter& formatter, VFXMLDocument& document)
{
    for (const HoursAccess& h : hours)
        document.setAttribute(h.attribute, (formatter.*h.get)());
    for (const FlagAccess& f : flags)
        writeBoolValue((formatter.*f.get)(), document, f.attribute);
}

void ZKTimeSpanFormatter::readAttributesXML(VFTimeSpanFormatter& formatter, const VFXMLCursor& cursor)
{
    for (const HoursAccess& h : hours) {
        const std::optional<std::string> text = cursor.attributeNamed(h.attribute);
        (formatter.*h.set)(clampedHours(text ? VFXMLDoubleValue(*text) : 0));
    }
    for (const FlagAccess& f : flags)
        (formatter.*f.set)(VFXMLBoolFromAttributeText(cursor.attributeNamed(f.attribute)));
}

bool ZKTimeSpanFormatter::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext*, Error*)
{
    undoRegistrationOff(true);
    {
        ChangeNotice notice(*this);
        for (const HoursAccess& h : hours) {
            const std::optional<std::string> text = cursor.attributeNamed(h.attribute);
            (this->*h.set)(clampedHours(text ? VFXMLDoubleValue(*text) : 0));
        }
        for (const FlagAccess& f : flags)
            (this->*f.set)(VFXMLBoolFromAttributeText(cursor.attributeNamed(f.attribute)));
    }
    undoRegistrationOff(false);
    return true;
}

bool ZKTimeSpanFormatter::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext*, Error*)
{
    writeAttributesXML(*this, document);
    return true;
}

void ZKTimeSpanFormatter::setNilValueForKey(std::string_view)
{
    // The project owns its formatters; re-announce through it on the next
    // turn, when the formatter may only be reached through the project.
    Weak<ZKProject> weak(project_);
    const ZKTimeSpanFormatter* self = this;
    RunLoop::main().post([weak, self] {
        Ref<ZKProject> p = weak.lock();
        if (!p)
            return;
        if (&p->sharedEffortFormatter() != self && &p->sharedDurationFormatter() != self)
            return;
        p->sharedFormatterDidChange(*self, true);
        p->sharedFormatterDidChange(*self, false);
    });
}

} // namespace zk
