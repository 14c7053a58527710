#pragma once
// Length units of the drawing scale and their table: points per unit, the
// compound partner (feet and inches, picas and pica points), the paper unit
// family and how a paper value in the unit is restated in the family's
// paper unit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

enum DistanceUnit : uint64_t {
    DistanceUnitNone = 0,
    DistanceUnitInchesFractional = 1,
    DistanceUnitInchesDecimal = 2,
    DistanceUnitInchesFractionalQuote = 3,
    DistanceUnitFeet = 4,
    DistanceUnitFeetQuote = 5,
    DistanceUnitYards = 6,
    DistanceUnitMiles = 7,
    DistanceUnitPixels = 8,
    DistanceUnitPoints = 9,
    DistanceUnitPicas = 10,
    DistanceUnitPicaPoints = 11,
    DistanceUnitMillimeters = 12,
    DistanceUnitCentimeters = 13,
    DistanceUnitMeters = 14,
    DistanceUnitKilometers = 15,
    DistanceUnitAngstroms = 17,
    DistanceUnitAstronomicalUnits = 18,
    DistanceUnitCubits = 19,
};

// The localisation table of the scale library.
inline constexpr std::string_view scaleStringTable = "StrovaneScale";

// Points per unit; 1 for an unknown code.
double scaleFactorForUnits(uint64_t unit);
// The compound partner, or 0.
uint64_t smallerUnitsForUnits(uint64_t unit);
uint64_t largerUnitsForUnits(uint64_t unit);
// The paper unit family of a unit: 1 imperial, 8 pixels, 9 typographic,
// 13 metric.
uint64_t paperUnitForDisplayUnit(uint64_t unit);

// How a paper value in `unit` is restated: the unit it becomes and the factor
// the value is multiplied by (a divisor for millimetres, to stay exact).
struct PaperRestriction {
    uint64_t unit;
    double multiplier;
    double divisor;
};
std::optional<PaperRestriction> paperRestrictionForUnits(uint64_t unit);

// The English name (the localisation key), or none.
std::optional<std::string> englishNameForUnits(uint64_t unit);
// The localized name, or none.
std::optional<std::string> nameForUnits(uint64_t unit);
// The abbreviation with its leading space where it has one; "?" for unknown
// codes.
std::string abbreviationForUnits(uint64_t unit, bool localized);
inline std::string abbreviationForUnits(uint64_t unit) { return abbreviationForUnits(unit, true); }
// The code of a unit word (lower-cased, localized words and aliases first,
// then the English ones); 0 when unknown.
uint64_t unitsForAbbreviation(std::string_view word);
// The characters skipped after a unit word (a period by default).
const std::string& skippableUnitTrailingCharacters();

} // namespace zk
