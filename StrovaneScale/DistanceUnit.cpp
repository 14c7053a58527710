#include "StrovaneScale/DistanceUnit.h"

#include "Platform/Foundation/StringTable.h"

#include <array>
#include <map>
#include <mutex>

namespace zk {

namespace {

struct UnitRow {
    const char* name; // null: no name
    const char* abbreviation;
    double points;
    uint64_t smaller;
    uint64_t larger;
    uint64_t paperClass;
    uint64_t restrictTo; // 0: unchanged
    double multiplier;
    double divisor;
};

// Indexed by code, 0 to 19. The metric and astronomical factors are the
// single-precision values that files written by earlier versions were
// computed with; they are kept exactly.
constexpr std::array<UnitRow, 20> unitTable{{
    {nullptr, "?", 1, 0, 0, 1, 0, 1, 1},
    {"inches \u2014 fractional (in)", " in", 72, 0, 4, 1, 0, 1, 1},
    {"inches \u2014 decimal (in)", " in", 72, 0, 0, 1, 1, 1, 1},
    {"inches \u2014 fractional (\")", "\"", 72, 0, 5, 1, 1, 1, 1},
    {"feet (ft)", " ft", 864, 1, 6, 1, 1, 12, 1},
    {"feet (')", "'", 864, 3, 0, 1, 3, 12, 1},
    {"yards (yd)", " yd", 2592, 4, 0, 1, 1, 36, 1},
    {"miles (mi)", " mi", 4561920, 0, 0, 1, 1, 63360, 1},
    {"pixels (px)", " px", 1, 0, 0, 8, 9, 1, 1},
    {"points (pt)", " pt", 1, 0, 0, 9, 0, 1, 1},
    {"picas (p)", "p", 12, 11, 0, 9, 0, 1, 1},
    {nullptr, "", 1, 0, 10, 9, 0, 1, 1},
    {"millimeters (mm)", " mm", 2.8346457481384277, 0, 0, 13, 13, 1, 10},
    {"centimeters (cm)", " cm", 28.34645652770996, 0, 0, 13, 0, 1, 1},
    {"meters (m)", " m", 2834.645751953125, 0, 0, 13, 13, 100, 1},
    {"kilometers (km)", " km", 2834645.75, 0, 0, 13, 13, 100000, 1},
    {nullptr, "?", 1, 0, 0, 1, 0, 1, 1},
    {nullptr, " \u00c5", 2.8346457270345127e-07, 0, 0, 1, 13, 9.99999993922529e-09, 1},
    {nullptr, " au", 424056952193024.0, 0, 0, 1, 13, 14959786328064.0, 1},
    {nullptr, " cubit", 1296, 0, 0, 1, 1, 18, 1},
}};

const UnitRow* rowFor(uint64_t unit)
{
    return unit < unitTable.size() ? &unitTable[unit] : nullptr;
}

// Other words users type for the units: each list is filed under the code
// that its abbreviation has in the abbreviation map.
struct AliasList {
    const char* unit;
    std::array<const char*, 4> aliases;
};
constexpr std::array<AliasList, 9> unitAliases{{
    {"in", {"inch", "inches", nullptr, nullptr}},
    {"ft", {"foot", "feet", nullptr, nullptr}},
    {"yd", {"yard", "yards", nullptr, nullptr}},
    {"mi", {"mile", "miles", nullptr, nullptr}},
    {"pt", {"point", "points", nullptr, nullptr}},
    {"mm", {"millimeter", "millimeters", "millimetre", "millimetres"}},
    {"cm", {"centimeter", "centimeters", "centimetre", "centimetres"}},
    {"m", {"meter", "meters", "metre", "metres"}},
    {"km", {"kilometer", "kilometers", "kilometre", "kilometres"}},
}};

std::string lowercased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

std::string trimmedAbbreviation(std::string_view text, const std::string& skippable)
{
    size_t begin = 0;
    size_t end = text.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && (isSpace(text[end - 1]) || skippable.find(text[end - 1]) != std::string::npos))
        --end;
    return std::string(text.substr(begin, end - begin));
}

struct AbbreviationMaps {
    std::map<std::string, uint64_t, std::less<>> localized;
    std::map<std::string, uint64_t, std::less<>> english;
    std::string skippable;
};

void addAliases(std::map<std::string, uint64_t, std::less<>>& map)
{
    for (const AliasList& list : unitAliases) {
        auto found = map.find(list.unit);
        if (found == map.end())
            continue;
        uint64_t code = found->second;
        for (const char* alias : list.aliases)
            if (alias)
                map[alias] = code;
    }
}

const AbbreviationMaps& abbreviationMaps()
{
    static const AbbreviationMaps maps = [] {
        AbbreviationMaps built;
        built.skippable = localizedString("DTSkippableUnitTrailingCharacterSet", scaleStringTable);
        if (built.skippable == "DTSkippableUnitTrailingCharacterSet")
            built.skippable = ".";
        for (uint64_t code = 1; code <= 15; ++code) {
            built.localized[lowercased(trimmedAbbreviation(abbreviationForUnits(code, true), built.skippable))] = code;
            built.english[lowercased(trimmedAbbreviation(abbreviationForUnits(code, false), built.skippable))] = code;
        }
        addAliases(built.english);
        addAliases(built.localized);
        return built;
    }();
    return maps;
}

} // namespace

double scaleFactorForUnits(uint64_t unit)
{
    const UnitRow* row = rowFor(unit);
    return row ? row->points : 1;
}

uint64_t smallerUnitsForUnits(uint64_t unit)
{
    const UnitRow* row = rowFor(unit);
    return row ? row->smaller : 0;
}

uint64_t largerUnitsForUnits(uint64_t unit)
{
    const UnitRow* row = rowFor(unit);
    return row ? row->larger : 0;
}

uint64_t paperUnitForDisplayUnit(uint64_t unit)
{
    const UnitRow* row = rowFor(unit);
    return row ? row->paperClass : 1;
}

std::optional<PaperRestriction> paperRestrictionForUnits(uint64_t unit)
{
    const UnitRow* row = rowFor(unit);
    if (!row || row->restrictTo == 0)
        return std::nullopt;
    return PaperRestriction{row->restrictTo, row->multiplier, row->divisor};
}

std::optional<std::string> englishNameForUnits(uint64_t unit)
{
    const UnitRow* row = rowFor(unit);
    if (!row || !row->name)
        return std::nullopt;
    return std::string(row->name);
}

std::optional<std::string> nameForUnits(uint64_t unit)
{
    auto name = englishNameForUnits(unit);
    if (!name)
        return std::nullopt;
    return localizedString(*name, scaleStringTable);
}

std::string abbreviationForUnits(uint64_t unit, bool localized)
{
    const UnitRow* row = rowFor(unit);
    if (!row)
        return "?";
    // The pica-point abbreviation is empty and the angstrom sign is the same
    // in every language.
    if (!localized || unit == DistanceUnitPicaPoints || unit == DistanceUnitAngstroms)
        return row->abbreviation;
    return localizedString(row->abbreviation, scaleStringTable);
}

uint64_t unitsForAbbreviation(std::string_view word)
{
    const AbbreviationMaps& maps = abbreviationMaps();
    std::string lower = lowercased(word);
    if (auto found = maps.localized.find(lower); found != maps.localized.end())
        return found->second;
    if (auto found = maps.english.find(lower); found != maps.english.end())
        return found->second;
    return 0;
}

const std::string& skippableUnitTrailingCharacters()
{
    return abbreviationMaps().skippable;
}

} // namespace zk
