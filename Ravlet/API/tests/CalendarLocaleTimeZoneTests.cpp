// Calendar, Locale and TimeZone from script. Offsets are facts of the time
// zone database: Japan keeps +9 hours with no daylight-saving time.
#include "Ravlet/API/tests/BuiltInFixture.h"

namespace zk::Ravlet::test {

TEST_F(ScriptAPITest, CalendarsByName)
{
    expectTexts({
        {"Calendar.republicOfChina.identifier", "republicOfChina"},
        {"Calendar.gregorian", "[object Calendar: gregorian]"},
        {"Calendar.gregorian === Calendar.gregorian", "false"},
        {"['gregorian', 'buddhist', 'chinese', 'coptic', 'ethiopicAmeteMihret', 'ethiopicAmeteAlem', 'hebrew', "
         "'iso8601', 'indian', 'islamic', 'islamicCivil', 'japanese', 'persian', 'republicOfChina', "
         "'islamicTabular', 'islamicUmmAlQura'].every(function (n) { return Calendar[n].identifier === n })",
         "true"},
    });
}

TEST_F(ScriptAPITest, LocalesAndTheirCalendars)
{
    expectTexts({
        {"new Locale('fr_FR').identifier", "fr_FR"},
        {"new Locale('fr_FR')", "[object Locale: fr_FR]"},
        {"new Locale('th_TH').calendar.identifier", "buddhist"},
        {"new Locale('de_DE').calendar.identifier", "gregorian"},
        {"new Locale('ja_JP@calendar=japanese').calendar.identifier", "japanese"},
        {"Locale.identifiers.indexOf('fr_FR') >= 0", "true"},
    });
    EXPECT_EQ(message("new Locale(1)"),
              "Locale constructor argument \"identifier\" at index 0 requires a String, but was passed value of type Number");
}

TEST_F(ScriptAPITest, TimeZonesByAbbreviation)
{
    expectTexts({
        {"var t = new TimeZone('JST'); [t.secondsFromGMT, t.daylightSavingTime, t.abbreviation]", "32400,false,JST"},
        {"new TimeZone('UTC').secondsFromGMT", "0"},
        // Whatever the season, the offset and the daylight flag agree.
        {"var p = new TimeZone('PST'); p.secondsFromGMT === (p.daylightSavingTime ? -25200 : -28800)", "true"},
        {"var a = TimeZone.abbreviations; a.slice().sort().join() === a.join() && a.indexOf('CET') >= 0", "true"},
    });
    EXPECT_EQ(message("new TimeZone('ZZZ')"), "No time zone is known for the abbreviation \"ZZZ\".");
}

} // namespace zk::Ravlet::test
