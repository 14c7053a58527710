#pragma once
// What the saved Gantt chart and the saved resource timeline have in common:
// the texts drawn beside and over the bars, the day width of each time
// scale, and which non-working time is shaded, with their XML forms and the
// words of the archive.

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class VFXMLCursor;
class VFXMLDocument;

// Position keys of bar labels; their values are their own names.
extern const char* const ZKGanttLeftTextKey;
extern const char* const ZKGanttOverTextKey;
extern const char* const ZKGanttRightTextKey;

// The entry of scaleWidths that marks widths stored in the older unit; the
// Gantt view converts them and drops the entry.
inline constexpr const char* ZKLegacyDayWidthsScaleName = "legacy-day-widths";

// Values of scheduleOfftimeMode.
inline constexpr int32_t ZKScheduleOfftimeNone = 0;
inline constexpr int32_t ZKScheduleOfftimeHolidays = 1;
inline constexpr int32_t ZKScheduleOfftimeWeekends = 2;
inline constexpr int32_t ZKScheduleOfftimeAll = 3;

// Values of viewMode: which plans the chart shows beside a comparison.
inline constexpr int32_t ZKViewModePlan = 0;
inline constexpr int32_t ZKViewModeActual = 1;
inline constexpr int32_t ZKViewModeBoth = 2;
inline constexpr int32_t ZKViewModeSplit = 3;
inline constexpr int32_t ZKViewModeChangesSplit = 4;

// Position key -> attribute identifier of a task ("" for no text).
using ZKTaskBarLabelPositions = std::map<std::string, std::string, std::less<>>;
// Task type key ("taskTypeTask", ...) -> its labels.
using ZKTaskBarLabels = std::map<std::string, ZKTaskBarLabelPositions, std::less<>>;

// Position key <-> archive word ("left", "center", "right"); anything else
// logs "NOTREACHED" and answers none.
std::optional<std::string> ZKTaskBarLabelPositionStringForKey(std::string_view key);
std::optional<std::string> ZKTaskBarLabelPositionKeyForString(std::string_view word);

// Off-time mode <-> archive word; a word outside the table reads as
// holidays, a mode outside it has no word.
std::optional<std::string> ZKScheduleOfftimeModeArchiveName(int32_t mode);
int32_t ZKReadScheduleOfftimeModeArchiveName(std::string_view word);

// The "task-bar-label" elements (types, then positions, ascending) and the
// "scale" elements (names ascending; "selected" marks the selected scale).
void ZKWriteTaskBarLabelsXML(const std::optional<ZKTaskBarLabels>& labels, VFXMLDocument& document);
void ZKWriteScaleWidthsXML(const std::optional<ValueDictionary>& scaleWidths,
                           const std::optional<std::string>& selectedScale, VFXMLDocument& document);
// Read the elements that follow at the cursor; each answers a new
// collection, empty when none follows.
ZKTaskBarLabels ZKReadTaskBarLabelsXML(VFXMLCursor& cursor);
ValueDictionary ZKReadScaleWidthsXML(VFXMLCursor& cursor, std::optional<std::string>& selectedScale);

// The bar labels an older document's display properties describe
// ("ShowMilestoneDates", "ShowGanttTitles", "ShowGanttAssignments").
ZKTaskBarLabels ZKTaskBarLabelsFromDisplayProperties(const ValueDictionary& displayProperties);
// The scale widths of "ScaleWidths" (number entries only) and the selected
// scale of "SelectedScale"; each untouched when its entry is missing.
void ZKReadScalesFromDisplayProperties(const ValueDictionary& displayProperties,
                                       std::optional<ValueDictionary>& scaleWidths,
                                       std::optional<std::string>& selectedScale);
// An older document's boolean entry; the default when missing.
bool ZKDisplayPropertyBool(const ValueDictionary& displayProperties, std::string_view key, bool defaultValue);

} // namespace zk
