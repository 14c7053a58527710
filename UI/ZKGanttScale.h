#pragma once
// The units of the time axis of time-scaled charts: Automatic, Minute,
// Hour, Day, Week, Month, Quarter and Year. Each scale finds the start of
// the unit holding a date and the next unit's start, bounds the day width
// (pixels per calendar day) a view may use with it, formats its header rows
// from the user's header-format preferences, numbers units of plans with
// relative dates, and says whether off-time is shaded. Automatic picks one
// of the others from the zoom.
//
// One shared instance per scale, in a fixed list (finer first); main thread
// only.

#include "Platform/Foundation/NotificationObservation.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "UI/ZKDateRangeFormatter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class Font;
class ZKDateTime;
class ZKScenario;
class ZKVisualScale;

class ZKGanttScale : public Object {
public:
    ~ZKGanttScale() override;

    // The list: Automatic, Minute, Hour, Day, Week, Month, Quarter, Year.
    static const std::vector<Ref<ZKGanttScale>>& scales();
    static ZKGanttScale* automaticScale();
    static ZKGanttScale* minuteScale();
    static ZKGanttScale* hourScale();
    static ZKGanttScale* dayScale();
    static ZKGanttScale* weekScale();
    static ZKGanttScale* monthScale();
    static ZKGanttScale* quarterScale();
    static ZKGanttScale* yearScale();
    // Exact, case-sensitive; null for a name no scale bears.
    static ZKGanttScale* scaleNamed(std::string_view name);
    static std::map<std::string, double> defaultScaleNameToDayWidthDictionary();

    // The user's first day of the week, 0 = Sunday (the locale's unless a
    // test set another).
    static int preferredDayOfTheWeekOffset();
    static void setPreferredDayOfTheWeekOffsetForTesting(std::optional<int> offset);

    virtual std::string scaleName() const = 0;
    std::string localizedScaleName() const;
    virtual double scaleMinimumDayWidth() const = 0;
    // 0 (no maximum) for the first two scales, else the minimum of the
    // next finer scale.
    double scaleMaximumDayWidth() const;
    // The smallest day width a view may set: one unit 10 pixels wide,
    // measured once at today's unit.
    virtual double minimumDayWidth();
    virtual std::string sampleHeaderString() const { return sampleHeaderString_; }
    const ZKDateRangeFormatter& dateFormatter() const { return dateFormatter_; }
    const ZKDateRangeFormatter* summaryDateFormatter() const { return summaryDateFormatter_.get(); }
    // The next coarser scale when there is a summary row, else null.
    ZKGanttScale* summaryScale() const;

    // The start of the unit holding the date; null for no date.
    virtual Ref<ZKDateTime> startDateForDate(const ZKDateTime* date) const;
    // A unit start moved on by one unit.
    virtual Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* date) const;

    // Units of plans with relative dates, counted from the scenario's start
    // (from its end when it has a fixed end date).
    virtual int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const { return 1; }
    virtual bool validIndexForDate(const ZKDateTime& date, const ZKScenario& scenario) const { return true; }
    virtual std::string durationFormatString() const { return {}; }
    virtual bool shouldDrawWeekends() const { return true; }

    // The concrete scale to draw with; `headerFont` null when the view has
    // no header style.
    virtual ZKGanttScale* drawingScaleForVisualScale(ZKVisualScale& scale, const Font* headerFont,
                                                     float zoomFactor = 1.0f);

    // Re-reads the header formats from the user defaults.
    virtual void headerFormatsDidChange();

    size_t indexInList() const { return index_; }

protected:
    explicit ZKGanttScale(size_t index);
    void initialize();

    // The anchor of relative units: the end date with a fixed end, else the start.
    static Ref<ZKDateTime> anchorOfScenario(const ZKScenario& scenario);

private:
    size_t index_;
    double minimumDayWidth_ = -1;
    std::string sampleHeaderString_;
    ZKDateRangeFormatter dateFormatter_;
    std::unique_ptr<ZKDateRangeFormatter> summaryDateFormatter_;
    NotificationObservation defaultsObservation_;
    Value lastFormats_;
};

// Fiscal years, read by the Quarter and Year scales and the header
// formatters.
class ZKGanttScaleYears {
public:
    static bool fiscalYearsEnabled();
    // 1 (January) when fiscal years are off.
    static int64_t fiscalYearStartingMonth();
    // True when fiscal years are off.
    static bool fiscalYearLabeledByStartingYear();
    static void setFiscalYearsEnabled(bool enabled);
    static void setFiscalYearStartingMonth(int64_t month);
    static void setFiscalYearLabeledByStartingYear(bool labeledByStart);
};

// Registers the default header formats for the locale's date and time
// patterns (done once before the first scale is made).
void setupDefaultHeaderFormats();
// The defaults for the given patterns and language: key -> [[scale name,
// [tokens]]] for the seven header-format keys.
std::map<std::string, std::vector<std::string>> defaultHeaderFormatTokens(const std::string& shortDatePattern,
                                                                          const std::string& shortTimePattern,
                                                                          const std::string& languageCode);

} // namespace zk
