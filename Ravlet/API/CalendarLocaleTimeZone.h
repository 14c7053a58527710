#pragma once
// The script value classes Calendar, Locale and TimeZone: each script object
// is itself the native object and holds one value (a calendar system, a
// locale identifier, a time-zone name). Reads that produce one make a new
// object each time.

#include "Ravlet/Runtime/Runtime.h"

#include <string>
#include <vector>

namespace zk::Ravlet {

// The sixteen calendar systems, in the order scripts see them.
enum class CalendarIdentifier {
    gregorian, buddhist, chinese, coptic, ethiopicAmeteMihret, ethiopicAmeteAlem, hebrew, iso8601, indian,
    islamic, islamicCivil, japanese, persian, republicOfChina, islamicTabular, islamicUmmAlQura
};

struct CalendarIdentifierName {
    CalendarIdentifier identifier;
    const char* name;     // as scripts spell it
    const char* cldrType; // the calendar type of the Unicode CLDR
};
const std::vector<CalendarIdentifierName>& calendarIdentifiers();

class CalendarConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(CalendarConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class Calendar : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Calendar)
public:
    using DirectObject::DirectObject;
    static Ref<Calendar> make(Runtime& runtime, CalendarIdentifier identifier);
    std::optional<std::string> scriptDescription() const override;

    CalendarIdentifier value = CalendarIdentifier::gregorian;
};

class LocaleConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(LocaleConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class Locale : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Locale)
public:
    using DirectObject::DirectObject;
    static Ref<Locale> make(Runtime& runtime, std::string identifier);
    std::optional<std::string> scriptDescription() const override { return value; }
    // The calendar system the locale uses: its "calendar" keyword, else the
    // one preferred for its region, else the Gregorian calendar.
    CalendarIdentifier calendar() const;

    std::string value = "en_US_POSIX";
};

class TimeZoneConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(TimeZoneConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class TimeZone : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(TimeZone)
public:
    using DirectObject::DirectObject;
    static Ref<TimeZone> make(Runtime& runtime, std::string name);
    // "Europe/Paris (CET) offset 3600"
    std::optional<std::string> scriptDescription() const override;

    // The abbreviations known for zones and the zone each names.
    static const std::vector<std::pair<std::string, std::string>>& abbreviationDictionary();

    struct Now {
        std::string abbreviation;
        int64_t secondsFromGMT = 0;
        bool daylightSavingTime = false;
    };
    // The zone at the moment of the call; UTC for a name the database lacks.
    Now now() const;

    std::string value = "UTC"; // an IANA zone name
};

ClassMembers calendarConstructorMembers();
ClassMembers calendarMembers();
ClassMembers localeConstructorMembers();
ClassMembers localeMembers();
ClassMembers timeZoneConstructorMembers();
ClassMembers timeZoneMembers();

} // namespace zk::Ravlet
