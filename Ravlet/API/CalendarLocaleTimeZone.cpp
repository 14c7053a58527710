#include "Ravlet/API/CalendarLocaleTimeZone.h"

#include "Ravlet/API/Binding.h"


#include <JavaScriptCore/JavaScript.h>

#include <date/tz.h>
#include <unicode/ucal.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <chrono>

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(CalendarConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(Calendar, DirectObject, "Calendar", CalendarConstructor)
RVL_DEFINE_SCRIPT_CLASS(LocaleConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(Locale, DirectObject, "Locale", LocaleConstructor)
RVL_DEFINE_SCRIPT_CLASS(TimeZoneConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(TimeZone, DirectObject, "TimeZone", TimeZoneConstructor)

const std::vector<CalendarIdentifierName>& calendarIdentifiers()
{
    using C = CalendarIdentifier;
    static const std::vector<CalendarIdentifierName> names{
        {C::gregorian, "gregorian", "gregorian"},
        {C::buddhist, "buddhist", "buddhist"},
        {C::chinese, "chinese", "chinese"},
        {C::coptic, "coptic", "coptic"},
        {C::ethiopicAmeteMihret, "ethiopicAmeteMihret", "ethiopic"},
        {C::ethiopicAmeteAlem, "ethiopicAmeteAlem", "ethiopic-amete-alem"},
        {C::hebrew, "hebrew", "hebrew"},
        {C::iso8601, "iso8601", "iso8601"},
        {C::indian, "indian", "indian"},
        {C::islamic, "islamic", "islamic"},
        {C::islamicCivil, "islamicCivil", "islamic-civil"},
        {C::japanese, "japanese", "japanese"},
        {C::persian, "persian", "persian"},
        {C::republicOfChina, "republicOfChina", "roc"},
        {C::islamicTabular, "islamicTabular", "islamic-tbla"},
        {C::islamicUmmAlQura, "islamicUmmAlQura", "islamic-umalqura"},
    };
    return names;
}

namespace {

const CalendarIdentifierName& nameOf(CalendarIdentifier identifier)
{
    return calendarIdentifiers()[size_t(identifier)];
}

std::optional<CalendarIdentifier> fromCLDRType(std::string_view type)
{
    // Locale identifiers may carry the short BCP 47 forms of two of them.
    if (type == "ethioaa")
        type = "ethiopic-amete-alem";
    if (type == "gregory")
        type = "gregorian";
    for (const CalendarIdentifierName& n : calendarIdentifiers())
        if (type == n.cldrType)
            return n.identifier;
    return std::nullopt;
}

} // namespace

Ref<Calendar> Calendar::make(Runtime& runtime, CalendarIdentifier identifier)
{
    Ref<Calendar> c = runtime.makeInstance<Calendar>();
    c->value = identifier;
    return c;
}

std::optional<std::string> Calendar::scriptDescription() const { return std::string(nameOf(value).name); }

Ref<Locale> Locale::make(Runtime& runtime, std::string identifier)
{
    Ref<Locale> l = runtime.makeInstance<Locale>();
    l->value = std::move(identifier);
    return l;
}

CalendarIdentifier Locale::calendar() const
{
    char keyword[ULOC_KEYWORDS_CAPACITY] = "";
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = uloc_getKeywordValue(value.c_str(), "calendar", keyword, sizeof keyword, &status);
    if (U_SUCCESS(status) && n > 0 && n < int32_t(sizeof keyword))
        if (std::optional<CalendarIdentifier> c = fromCLDRType(keyword))
            return *c;
    status = U_ZERO_ERROR;
    UEnumeration* preferred = ucal_getKeywordValuesForLocale("calendar", value.c_str(), true, &status);
    std::optional<CalendarIdentifier> found;
    if (U_SUCCESS(status) && preferred) {
        int32_t length = 0;
        if (const char* first = uenum_next(preferred, &length, &status); first && U_SUCCESS(status))
            found = fromCLDRType(std::string_view(first, size_t(length)));
    }
    if (preferred)
        uenum_close(preferred);
    return found.value_or(CalendarIdentifier::gregorian);
}

Ref<TimeZone> TimeZone::make(Runtime& runtime, std::string name)
{
    Ref<TimeZone> t = runtime.makeInstance<TimeZone>();
    t->value = std::move(name);
    return t;
}

const std::vector<std::pair<std::string, std::string>>& TimeZone::abbreviationDictionary()
{
    static const std::vector<std::pair<std::string, std::string>> dictionary{
        {"ADT", "America/Halifax"},       {"AKDT", "America/Juneau"},       {"AKST", "America/Juneau"},
        {"ART", "America/Argentina/Buenos_Aires"}, {"AST", "America/Halifax"}, {"BDT", "Asia/Dhaka"},
        {"BRST", "America/Sao_Paulo"},    {"BRT", "America/Sao_Paulo"},     {"BST", "Europe/London"},
        {"CAT", "Africa/Harare"},         {"CDT", "America/Chicago"},       {"CEST", "Europe/Paris"},
        {"CET", "Europe/Paris"},          {"CLST", "America/Santiago"},     {"CLT", "America/Santiago"},
        {"COT", "America/Bogota"},        {"CST", "America/Chicago"},       {"EAT", "Africa/Addis_Ababa"},
        {"EDT", "America/New_York"},      {"EEST", "Europe/Athens"},        {"EET", "Europe/Athens"},
        {"EST", "America/New_York"},      {"GMT", "GMT"},                   {"GST", "Asia/Dubai"},
        {"HKT", "Asia/Hong_Kong"},        {"HST", "Pacific/Honolulu"},      {"ICT", "Asia/Bangkok"},
        {"IRST", "Asia/Tehran"},          {"IST", "Asia/Kolkata"},          {"JST", "Asia/Tokyo"},
        {"KST", "Asia/Seoul"},            {"MDT", "America/Denver"},        {"MSD", "Europe/Moscow"},
        {"MSK", "Europe/Moscow"},         {"MST", "America/Phoenix"},       {"NZDT", "Pacific/Auckland"},
        {"NZST", "Pacific/Auckland"},     {"PDT", "America/Los_Angeles"},   {"PET", "America/Lima"},
        {"PHT", "Asia/Manila"},           {"PKT", "Asia/Karachi"},          {"PST", "America/Los_Angeles"},
        {"SGT", "Asia/Singapore"},        {"TRT", "Europe/Istanbul"},       {"UTC", "UTC"},
        {"WAT", "Africa/Lagos"},          {"WEST", "Europe/Lisbon"},        {"WET", "Europe/Lisbon"},
        {"WIT", "Asia/Jakarta"},
    };
    return dictionary;
}

TimeZone::Now TimeZone::now() const
{
    try {
        const date::time_zone* zone = date::locate_zone(value);
        date::sys_info info = zone->get_info(std::chrono::system_clock::now());
        return {info.abbrev, int64_t(info.offset.count()), info.save != std::chrono::minutes(0)};
    } catch (const std::exception&) {
        return {"UTC", 0, false};
    }
}

std::optional<std::string> TimeZone::scriptDescription() const
{
    Now n = now();
    return value + " (" + n.abbreviation + ") offset " + std::to_string(n.secondsFromGMT) +
           (n.daylightSavingTime ? " (Daylight)" : "");
}

namespace {

JSValueRef stringArray(JSContextRef c, const std::vector<std::string>& strings)
{
    std::vector<JSValueRef> values;
    for (const std::string& s : strings)
        values.push_back(result(c, s));
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeArray(c, values.size(), values.data(), &exception);
    if (!array)
        throw ErrorResultValue(c, exception);
    return array;
}

} // namespace

ClassMembers calendarConstructorMembers()
{
    Table table("CalendarConstructor", CalendarConstructor::classInfo());
    for (const CalendarIdentifierName& n : calendarIdentifiers()) {
        CalendarIdentifier identifier = n.identifier;
        table.property(n.name, classType(Calendar::classInfo()), [identifier](Runtime& r, JSContextRef, Ravlet::Object&) {
            return Calendar::make(r, identifier)->js();
        });
    }
    return table.build();
}

ClassMembers calendarMembers()
{
    return Table("_Calendar", Calendar::classInfo())
        .property("identifier", valueType("String"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<Calendar>(receiver), Calendar::classInfo(), "identifier");
                      return result(c, std::string(nameOf(self<Calendar>(receiver).value).name));
                  })
        .build();
}

ClassMembers localeConstructorMembers()
{
    return Table("LocaleConstructor", LocaleConstructor::classInfo())
        .property("identifiers", valueType("Array of String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object&) {
                      std::vector<std::string> identifiers;
                      for (int32_t i = 0, n = uloc_countAvailable(); i < n; ++i)
                          identifiers.emplace_back(uloc_getAvailable(i));
                      return stringArray(c, identifiers);
                  })
        .function("constructInstance", {{"identifier", valueType("String")}}, classType(Locale::classInfo()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      std::string identifier =
                          string(r, c, argument(a, 0, c), constructorContext(r, Locale::classInfo(), "identifier", 0));
                      return Locale::make(r, identifier)->js();
                  })
        .build();
}

ClassMembers localeMembers()
{
    return Table("_Locale", Locale::classInfo())
        .property("identifier", valueType("String"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<Locale>(receiver), Locale::classInfo(), "identifier");
                      return result(c, self<Locale>(receiver).value);
                  })
        .property("calendar", classType(Calendar::classInfo()),
                  [](Runtime& r, JSContextRef, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<Locale>(receiver), Locale::classInfo(), "calendar");
                      return Calendar::make(r, self<Locale>(receiver).calendar())->js();
                  })
        .build();
}

ClassMembers timeZoneConstructorMembers()
{
    return Table("TimeZoneConstructor", TimeZoneConstructor::classInfo())
        .property("abbreviations", valueType("Array of String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object&) {
                      std::vector<std::string> keys;
                      for (const auto& [abbreviation, zone] : TimeZone::abbreviationDictionary())
                          keys.push_back(abbreviation);
                      std::sort(keys.begin(), keys.end());
                      return stringArray(c, keys);
                  })
        .function("constructInstance", {{"abbreviation", valueType("String")}},
                  classType(TimeZone::classInfo(), true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) -> JSValueRef {
                      std::string abbreviation = string(r, c, argument(a, 0, c),
                                                        constructorContext(r, TimeZone::classInfo(), "abbreviation", 0));
                      for (const auto& [key, zone] : TimeZone::abbreviationDictionary())
                          if (key == abbreviation)
                              return TimeZone::make(r, zone)->js();
                      // The engine refuses a constructor that answers null
                      // with a TypeError that names nothing; say what failed.
                      throw r.error(Runtime::ErrorKind::generic,
                                    "No time zone is known for the abbreviation \"" + abbreviation + "\".");
                  })
        .build();
}

ClassMembers timeZoneMembers()
{
    auto read = [](const char* name, JSValueRef (*answer)(JSContextRef, const TimeZone::Now&)) {
        return [name, answer](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
            ensureValidTarget(r, &self<TimeZone>(receiver), TimeZone::classInfo(), name);
            return answer(c, self<TimeZone>(receiver).now());
        };
    };
    return Table("_TimeZone", TimeZone::classInfo())
        .property("abbreviation", valueType("String", true),
                  read("abbreviation",
                       [](JSContextRef c, const TimeZone::Now& n) {
                           return n.abbreviation.empty() ? JSValueMakeNull(c) : result(c, n.abbreviation);
                       }))
        .property("secondsFromGMT", valueType("Number"),
                  read("secondsFromGMT",
                       [](JSContextRef c, const TimeZone::Now& n) { return result(c, double(n.secondsFromGMT)); }))
        .property("daylightSavingTime", valueType("Boolean"),
                  read("daylightSavingTime",
                       [](JSContextRef c, const TimeZone::Now& n) { return result(c, n.daylightSavingTime); }))
        .build();
}

} // namespace zk::Ravlet
