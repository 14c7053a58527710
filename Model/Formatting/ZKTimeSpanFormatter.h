#pragma once
// The formatter of efforts and durations of a plan. The project owns two of
// them (its shared duration and effort formatters); every duration, effort,
// lead time, slack and variance the plan shows goes through one of them.
//
// On top of the base formatter it keeps the working hours per day, week,
// month and year above zero, refuses negative spans, reads a bare unit as
// one of it ("d" is one day), shows the common value of a selection, steps
// values by the displayed units, and stores its settings as XML attributes
// and as a property list.
//
// Settings changes are announced to the owning project (the key "anything"
// of the formatter): once before (prior) and once after each change.
//
// Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFTimeSpan.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zk {

class ZKProject;

// The key under which the project observes every settings change.
inline constexpr const char* ZKTimeSpanFormatterAnythingKey = "anything";

// What reading gives and stepping takes: nothing, a number of seconds, or a
// span.
using ZKTimeSpanObjectValue = std::variant<std::monostate, float, VFTimeSpan>;

class ZKTimeSpanFormatter : public VFTimeSpanFormatter, public XMLArchiving {
public:
    ZKTimeSpanFormatter();
    ~ZKTimeSpanFormatter() override;

    // The owning project (weak); may be absent.
    ZKProject* project() const;
    void setProject(ZKProject* project);

    // Hours per unit are kept above zero: a value that is not greater than 0
    // is stored as 0.1. Setting the day also sets week, month and year to
    // 5, 20 and 240 days; callers that want other values set them after.
    void setHoursPerDay(float hours) override;
    void setHoursPerWeek(float hours) override;
    void setHoursPerMonth(float hours) override;
    void setHoursPerYear(float hours) override;
    // The same settings in seconds (hours per unit x 3600).
    float timeIntervalPerDay() const { return hoursPerDay() * 3600.0f; }
    float timeIntervalPerWeek() const { return hoursPerWeek() * 3600.0f; }
    float timeIntervalPerMonth() const { return hoursPerMonth() * 3600.0f; }
    float timeIntervalPerYear() const { return hoursPerYear() * 3600.0f; }
    void setTimeIntervalPerDay(float seconds) { setHoursPerDay(seconds / 3600.0f); }
    void setTimeIntervalPerWeek(float seconds) { setHoursPerWeek(seconds / 3600.0f); }
    void setTimeIntervalPerMonth(float seconds) { setHoursPerMonth(seconds / 3600.0f); }
    void setTimeIntervalPerYear(float seconds) { setHoursPerYear(seconds / 3600.0f); }

    // Unit flags, announced to the project like the hours.
    void setDisplaySeconds(bool v);
    void setDisplayMinutes(bool v);
    void setDisplayHours(bool v);
    void setDisplayDays(bool v);
    void setDisplayWeeks(bool v);
    void setDisplayMonths(bool v);
    void setDisplayYears(bool v);

    // --- Texts
    using VFTimeSpanFormatter::stringForObjectValue;
    // A number of seconds as the base shows it; an array (the values of a
    // selection) shows its one value when every element is the same number,
    // else "" (mixed, empty, or not numbers).
    std::string stringForObjectValue(const Value& value) const;
    std::string stringForObjectValue(const ZKTimeSpanObjectValue& value) const;
    // Reads a text; a bare unit means one of it. Fails with the base's
    // reason for the text with a leading "1", or with the negative-span
    // message: spans below zero are refused.
    bool getObjectValue(ZKTimeSpanObjectValue* objectValue, std::string_view string,
                        std::string* errorDescription) const;
    bool isPartialStringValid(std::string_view partialString, std::string* newEditingString,
                              std::string* errorDescription) const;
    bool isPartialStringValid(std::string_view proposedString, std::string* errorDescription) const;

    // --- Stepping by the displayed units; stepping down never goes below
    // zero, minutes and seconds are never stepped.
    ZKTimeSpanObjectValue stepUpValue(const ZKTimeSpanObjectValue& value) const;
    ZKTimeSpanObjectValue stepDownValue(const ZKTimeSpanObjectValue& value) const;
    ZKTimeSpanObjectValue largeStepUpValue(const ZKTimeSpanObjectValue& value) const;
    ZKTimeSpanObjectValue largeStepDownValue(const ZKTimeSpanObjectValue& value) const;

    // --- Property-list form: "hoursPerDay" ... "hoursPerYear" (reals) and
    // "displaySeconds" ... "displayYears" (booleans). Loading never fails;
    // a missing hours key becomes 0.1, a missing flag false. Loading is not
    // undoable.
    ValueDictionary archiveDictionary() const;
    void loadFromArchiveDictionary(const ValueDictionary& dictionary);

    // --- XML form: attributes of the element the caller opened
    // ("duration-format", "effort-format"; "time-span-format" in older
    // plans). Both always succeed.
    static constexpr const char* xmlElementNameString = "time-span-format";
    std::string xmlElementName() const override { return xmlElementNameString; }
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;

    // The same attribute forms for any base formatter, so that a reader can
    // fill a formatter of the base class too. The reader keeps hours per
    // unit above zero itself.
    static void writeAttributesXML(const VFTimeSpanFormatter& formatter, VFXMLDocument& document);
    static void readAttributesXML(VFTimeSpanFormatter& formatter, const VFXMLCursor& cursor);

    // A binding that set no value for a setting: the key is announced again
    // on the next turn of the run loop so that the view shows the old value.
    void setNilValueForKey(std::string_view key);

    // Conversions used by stepping: the span of any value (an empty span for
    // none), and the value handed out for a span (a number of seconds when
    // shouldReturnNumber(), else the span).
    VFTimeSpan timeSpanValue(const ZKTimeSpanObjectValue& value) const;
    ZKTimeSpanObjectValue objectValueForSpan(const VFTimeSpan& span) const;

private:
    struct ChangeNotice;
    void announceChange(bool isPrior) const;
    void undoRegistrationOff(bool off) const;
    void step(VFTimeSpan& span, bool large, float sign, bool* changed) const;

    Weak<ZKProject> project_;
    // Set while an outer setter (hours per day) announces for its inner ones.
    mutable int announcing_ = 0;
};

} // namespace zk
