#include "UI/ZKGanttScale.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/Font.h"
#include "UI/ZKVisualScale.h"

#include <cmath>

namespace zk {

namespace {

// Day widths (pixels per calendar day) at zoom 1. Quarter's and Year's are
// single-precision constants.
constexpr double quarterMinimum = static_cast<double>(1.4f);
constexpr double yearMinimum = static_cast<double>(0.175f);

std::optional<int>& firstWeekdayOverride()
{
    static std::optional<int> value;  // main thread only
    return value;
}

Ref<ZKDateTime> fromSystemDate(SystemDate date) { return make<ZKDateTime>(date); }

// The calendar fields of a date, with weekday and week cleared so that the
// rest can be changed and turned back into a date.
DateComponents fieldsOf(const ZKDateTime& date)
{
    DateComponents c = Calendar::cachedCalendar().components(date.nsDate());
    c.weekday.reset();
    c.weekOfMonth.reset();
    c.nanosecond.reset();
    return c;
}

Ref<ZKDateTime> dateFromFields(const DateComponents& c, const ZKDateTime& fallback)
{
    std::optional<SystemDate> d = Calendar::cachedCalendar().dateFromComponents(c);
    return d ? fromSystemDate(*d) : Ref<ZKDateTime>(const_cast<ZKDateTime*>(&fallback));
}

Ref<ZKDateTime> addComponents(const ZKDateTime* date, DateComponents add)
{
    if (!date)
        return nullptr;
    return fromSystemDate(Calendar::cachedCalendar().dateByAddingComponents(add, date->nsDate()));
}

int64_t floorModulo(int64_t a, int64_t b) { return ((a % b) + b) % b; }

// Working seconds between the anchor and the date on the scenario's
// schedule, negative before the anchor.
double workingSecondsFromAnchor(const ZKDateTime& anchor, const ZKDateTime& date, const ZKScenario& scenario)
{
    Ref<ZKSchedule> schedule = scenario.schedule();
    if (!schedule)
        return 0;
    Ref<WorkDivisionScheduling> work = schedule->simpleWorkDivision();
    if (anchor.isLaterThanDate(date))
        return -work->durationBetweenStartDate(date, anchor);
    return work->durationBetweenStartDate(anchor, date);
}

std::vector<Ref<ZKGanttScale>>& scaleList();

} // namespace

// Base

ZKGanttScale::ZKGanttScale(size_t index) : index_(index) {}
ZKGanttScale::~ZKGanttScale() = default;

void ZKGanttScale::initialize()
{
    // Header formats are re-read whenever the scale's value in the defaults
    // changes.
    std::string key = scaleName() + "HeaderFormats";
    defaultsObservation_ = NotificationObservation(
        NotificationCenter::defaultCenter(), UserDefaultsDidChangeNotification, nullptr, [this, key](const Notification&) {
            Value formats = UserDefaults::standardUserDefaults().objectForKey(key);
            if (formats == lastFormats_)
                return;
            lastFormats_ = formats;
            headerFormatsDidChange();
        });
    lastFormats_ = UserDefaults::standardUserDefaults().objectForKey(key);
    headerFormatsDidChange();
    minimumDayWidth_ = -1;
}

int ZKGanttScale::preferredDayOfTheWeekOffset()
{
    return firstWeekdayOverride().value_or(Calendar::firstWeekday());
}

void ZKGanttScale::setPreferredDayOfTheWeekOffsetForTesting(std::optional<int> offset)
{
    firstWeekdayOverride() = offset;
}

std::string ZKGanttScale::localizedScaleName() const { return localizedString(scaleName(), "ZarvikUI"); }

double ZKGanttScale::scaleMaximumDayWidth() const
{
    if (index_ < 2)
        return 0;
    return scaleList()[index_ - 1]->scaleMinimumDayWidth();
}

double ZKGanttScale::minimumDayWidth()
{
    if (minimumDayWidth_ >= 0)
        return minimumDayWidth_;
    Ref<ZKDateTime> start = startDateForDate(ZKDateTime::today().get());
    Ref<ZKDateTime> next = nextDateAfterDate(start.get());
    if (!start || !next)
        return 0;
    double seconds = next->nsDate().timeIntervalSinceReferenceDate - start->nsDate().timeIntervalSinceReferenceDate;
    minimumDayWidth_ = 10 / (seconds * (1.0 / 86400));
    return minimumDayWidth_;
}

ZKGanttScale* ZKGanttScale::summaryScale() const
{
    if (!summaryDateFormatter_ || index_ + 1 >= scaleList().size())
        return nullptr;
    return scaleList()[index_ + 1].get();
}

ZKGanttScale* ZKGanttScale::drawingScaleForVisualScale(ZKVisualScale&, const Font*, float) { return this; }

// Automatic has no units of its own.
Ref<ZKDateTime> ZKGanttScale::startDateForDate(const ZKDateTime*) const { return nullptr; }
Ref<ZKDateTime> ZKGanttScale::nextDateAfterDate(const ZKDateTime*) const { return nullptr; }

void ZKGanttScale::headerFormatsDidChange()
{
    Value formats = UserDefaults::standardUserDefaults().objectForKey(scaleName() + "HeaderFormats");
    // Pairs of a scale name and its tokens; the last is the main row, the
    // first (when there are two or more) the summary row.
    std::vector<std::string> joined;
    if (formats.isArray()) {
        for (const Value& pair : formats.arrayValue()) {
            std::string text;
            if (pair.isArray() && pair.arrayValue().size() >= 2 && pair.arrayValue()[1].isArray())
                for (const Value& token : pair.arrayValue()[1].arrayValue())
                    if (token.isString())
                        text += token.stringValue();
            joined.push_back(text);
        }
    }
    dateFormatter_.setFormatString(joined.empty() ? std::string() : joined.back());
    // The sample every scale measures: 26 September 2009, 12:59:59.
    DateComponents sample;
    sample.year = 2009, sample.month = 9, sample.day = 26, sample.hour = 12, sample.minute = 59, sample.second = 59;
    sampleHeaderString_ = dateFormatter_.stringForObjectValue(
        Calendar::cachedCalendar().dateFromComponents(sample).value_or(SystemDate(0)));
    if (joined.size() < 2) {
        summaryDateFormatter_.reset();
    } else {
        if (!summaryDateFormatter_)
            summaryDateFormatter_ = std::make_unique<ZKDateRangeFormatter>();
        summaryDateFormatter_->setFormatString(joined.front());
    }
    scaleList()[0]->headerFormatsDidChange();
}

Ref<ZKDateTime> ZKGanttScale::anchorOfScenario(const ZKScenario& scenario)
{
    return scenario.hasFixedEndDate() ? scenario.endDate() : scenario.startDate();
}

namespace {

class ScaleAutomatic final : public ZKGanttScale {
public:
    ScaleAutomatic() : ZKGanttScale(0) {}
    std::string scaleName() const override { return "Automatic"; }
    double scaleMinimumDayWidth() const override { return 90; }
    double minimumDayWidth() override { return yearMinimum; }
    std::string sampleHeaderString() const override
    {
        ZK_NOT_REACHED("Automatic has no header of its own");
        return {};
    }
    // Automatic has no header format of its own; a change of any scale's
    // format only empties its cache.
    void headerFormatsDidChange() override { dayWidthToScale_.clear(); }
    ZKGanttScale* drawingScaleForVisualScale(ZKVisualScale& visual, const Font* font, float zoomFactor) override;
    void invalidateDayWidthToScale() { dayWidthToScale_.clear(); }

private:
    std::map<long long, ZKGanttScale*> dayWidthToScale_;
};

ZKGanttScale* ScaleAutomatic::drawingScaleForVisualScale(ZKVisualScale& visual, const Font* font, float zoomFactor)
{
    double f = zoomFactor;
    double p = visual.timeIntervalPerPixel();
    long long key = p > 0 ? std::llround(86400 / p * f) : 0;
    if (auto it = dayWidthToScale_.find(key); it != dayWidthToScale_.end())
        return it->second;
    if (!font || !visual.zeroDate() || p <= 0)
        return dayScale();
    ZKGanttScale* chosen = nullptr;
    const auto& list = scales();
    for (size_t i = 1; i < list.size(); ++i) {
        chosen = list[i].get();
        Ref<ZKDateTime> a = chosen->startDateForDate(visual.zeroDate().get());
        if (visual.schedule())
            a = visual.schedule()->simpleWorkDivision()->adjustDateForUseAsStartDate(*a);
        Ref<ZKDateTime> b = chosen->nextDateAfterDate(a.get());
        double x0 = visual.xPositionForDate(*a);
        double w = (visual.xPositionForDate(*b, x0, a.get()) - x0) * f;
        if (w <= 4)
            continue;
        double t = font->widthOfString(chosen->sampleHeaderString());
        if (w >= 1.5 * t + 4)
            break;
    }
    dayWidthToScale_[key] = chosen;
    return chosen;
}

class ScaleMinute final : public ZKGanttScale {
public:
    ScaleMinute() : ZKGanttScale(1) {}
    std::string scaleName() const override { return "Minute"; }
    double scaleMinimumDayWidth() const override { return 43200; }
    Ref<ZKDateTime> startDateForDate(const ZKDateTime* d) const override
    {
        return d ? d->dateWithTimeOnSameDay(std::floor(d->timeOfDay() / 60) * 60) : nullptr;
    }
    Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* d) const override
    {
        DateComponents c;
        c.minute = 1;
        return addComponents(d, c);
    }
    int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        auto index = static_cast<int64_t>(std::trunc(workingSecondsFromAnchor(*anchorOfScenario(scenario), date, scenario) / 60));
        return index + (scenario.hasFixedEndDate() ? 1 : 0);
    }
    bool validIndexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        Ref<ZKSchedule> schedule = scenario.schedule();
        return schedule && !schedule->simpleWorkDivision()->offBetweenStartDate(date, *date.dateWithTimeOnSameDay(date.timeOfDay() + 60));
    }
    std::string durationFormatString() const override { return "Minute %d"; }
};

class ScaleHour final : public ZKGanttScale {
public:
    ScaleHour() : ZKGanttScale(2) {}
    std::string scaleName() const override { return "Hour"; }
    double scaleMinimumDayWidth() const override { return 720; }
    Ref<ZKDateTime> startDateForDate(const ZKDateTime* d) const override
    {
        return d ? d->dateWithTimeOnSameDay(static_cast<double>(d->hour()) * 3600) : nullptr;
    }
    Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* d) const override
    {
        DateComponents c;
        c.hour = 1;
        return addComponents(d, c);
    }
    int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        auto index = static_cast<int64_t>(std::trunc(workingSecondsFromAnchor(*anchorOfScenario(scenario), date, scenario) / 3600));
        return index + (scenario.hasFixedEndDate() ? 1 : 0);
    }
    bool validIndexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        Ref<ZKSchedule> schedule = scenario.schedule();
        return schedule && !schedule->simpleWorkDivision()->offBetweenStartDate(date, *date.dateWithTimeOnSameDay(date.timeOfDay() + 3600));
    }
    std::string durationFormatString() const override { return "T%+dh"; }
};

class ScaleDay final : public ZKGanttScale {
public:
    ScaleDay() : ZKGanttScale(3) {}
    std::string scaleName() const override { return "Day"; }
    double scaleMinimumDayWidth() const override { return 90; }
    Ref<ZKDateTime> startDateForDate(const ZKDateTime* d) const override { return d ? d->dateWithTimeOnSameDay(0) : nullptr; }
    Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* d) const override { return d ? d->dateByAddingDays(1) : nullptr; }
    int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override { return scenario.dayIndexOfDate(date); }
    bool validIndexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        Ref<ZKSchedule> schedule = scenario.schedule();
        return schedule && schedule->isDateWorkingDate(date);
    }
    std::string durationFormatString() const override { return "T%+dd"; }
};

class ScaleWeek final : public ZKGanttScale {
public:
    ScaleWeek() : ZKGanttScale(4) {}
    std::string scaleName() const override { return "Week"; }
    double scaleMinimumDayWidth() const override { return 18; }
    Ref<ZKDateTime> startDateForDate(const ZKDateTime* d) const override
    {
        if (!d)
            return nullptr;
        int64_t k = preferredDayOfTheWeekOffset() - d->weekday();
        return d->dateByAddingDays(k <= 0 ? k : k - 7)->dateWithTimeOnSameDay(0);
    }
    Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* d) const override { return d ? d->dateByAddingDays(7) : nullptr; }
    int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        Ref<ZKDateTime> weekStart = startDateForDate(anchorOfScenario(scenario).get());
        return static_cast<int64_t>(std::floor(static_cast<double>(date.dayNumber() - weekStart->dayNumber()) / 7));
    }
    std::string durationFormatString() const override { return "T%+dw"; }
};

class ScaleMonth final : public ZKGanttScale {
public:
    ScaleMonth() : ZKGanttScale(5) {}
    std::string scaleName() const override { return "Month"; }
    double scaleMinimumDayWidth() const override { return 5; }
    Ref<ZKDateTime> startDateForDate(const ZKDateTime* d) const override
    {
        if (!d)
            return nullptr;
        DateComponents c = fieldsOf(*d);
        c.day = 1, c.hour = 0, c.minute = 0, c.second = 0;
        return dateFromFields(c, *d);
    }
    Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* d) const override
    {
        DateComponents c;
        c.month = 1;
        return addComponents(d, c);
    }
    int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        Ref<ZKDateTime> monthStart = startDateForDate(anchorOfScenario(scenario).get());
        return Calendar::cachedCalendar().componentsFrom(CalendarUnitMonth, monthStart->nsDate(), date.nsDate()).month.value_or(0);
    }
    std::string durationFormatString() const override { return "T%+dmo"; }
};

class ScaleQuarter final : public ZKGanttScale {
public:
    ScaleQuarter() : ZKGanttScale(6) {}
    std::string scaleName() const override { return "Quarter"; }
    double scaleMinimumDayWidth() const override { return quarterMinimum; }
    bool shouldDrawWeekends() const override { return false; }
    Ref<ZKDateTime> startDateForDate(const ZKDateTime* d) const override
    {
        if (!d)
            return nullptr;
        DateComponents c = fieldsOf(*d);
        int64_t m = c.month.value_or(1);
        // A month of 0 or less is one of the previous year (normalised).
        c.month = m - floorModulo(m - ZKGanttScaleYears::fiscalYearStartingMonth(), 3);
        c.day = 1, c.hour = 0, c.minute = 0, c.second = 0;
        return dateFromFields(c, *d);
    }
    Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* d) const override
    {
        DateComponents c;
        c.month = 3;
        return addComponents(d, c);
    }
    int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        Ref<ZKDateTime> from = startDateForDate(anchorOfScenario(scenario).get());
        Ref<ZKDateTime> to = startDateForDate(&date);
        DateComponents diff = Calendar::cachedCalendar().componentsFrom(CalendarUnitYear | CalendarUnitMonth, from->nsDate(), to->nsDate());
        return 4 * diff.year.value_or(0) + diff.month.value_or(0) / 3;
    }
    std::string durationFormatString() const override { return "T%+d Quarters"; }
};

class ScaleYears final : public ZKGanttScale {
public:
    ScaleYears() : ZKGanttScale(7) {}
    std::string scaleName() const override { return "Year"; }
    double scaleMinimumDayWidth() const override { return yearMinimum; }
    bool shouldDrawWeekends() const override { return false; }
    Ref<ZKDateTime> startDateForDate(const ZKDateTime* d) const override
    {
        if (!d)
            return nullptr;
        DateComponents c = fieldsOf(*d);
        int64_t f = ZKGanttScaleYears::fiscalYearStartingMonth();
        if (c.month.value_or(1) < f)
            c.year = c.year.value_or(2001) - 1;
        c.month = f;
        c.day = 1, c.hour = 0, c.minute = 0, c.second = 0;
        return dateFromFields(c, *d);
    }
    Ref<ZKDateTime> nextDateAfterDate(const ZKDateTime* d) const override
    {
        DateComponents c;
        c.year = 1;
        return addComponents(d, c);
    }
    int64_t indexForDate(const ZKDateTime& date, const ZKScenario& scenario) const override
    {
        Ref<ZKDateTime> from = startDateForDate(anchorOfScenario(scenario).get());
        Ref<ZKDateTime> to = startDateForDate(&date);
        return Calendar::cachedCalendar().componentsFrom(CalendarUnitYear, from->nsDate(), to->nsDate()).year.value_or(0) + 1;
    }
    std::string durationFormatString() const override { return "T%+dy"; }
};

std::vector<Ref<ZKGanttScale>>& scaleList()
{
    static std::vector<Ref<ZKGanttScale>>* list = [] {
        // The header formats must be registered before the first scale reads them.
        setupDefaultHeaderFormats();
        auto* made = new std::vector<Ref<ZKGanttScale>>;
        made->push_back(make<ScaleAutomatic>());
        made->push_back(make<ScaleMinute>());
        made->push_back(make<ScaleHour>());
        made->push_back(make<ScaleDay>());
        made->push_back(make<ScaleWeek>());
        made->push_back(make<ScaleMonth>());
        made->push_back(make<ScaleQuarter>());
        made->push_back(make<ScaleYears>());
        return made;
    }();
    return *list;
}

} // namespace

const std::vector<Ref<ZKGanttScale>>& ZKGanttScale::scales()
{
    ZK_CHECK_MAIN_THREAD("ZKGanttScale::scales");
    static bool initialized = [] {
        // Initialised once the list exists, so that Automatic is there to
        // hear the others' format changes.
        for (const Ref<ZKGanttScale>& scale : scaleList())
            scale->initialize();
        return true;
    }();
    (void)initialized;
    return scaleList();
}

ZKGanttScale* ZKGanttScale::automaticScale() { return scaleList()[0].get(); }
ZKGanttScale* ZKGanttScale::minuteScale() { return scales()[1].get(); }
ZKGanttScale* ZKGanttScale::hourScale() { return scales()[2].get(); }
ZKGanttScale* ZKGanttScale::dayScale() { return scales()[3].get(); }
ZKGanttScale* ZKGanttScale::weekScale() { return scales()[4].get(); }
ZKGanttScale* ZKGanttScale::monthScale() { return scales()[5].get(); }
ZKGanttScale* ZKGanttScale::quarterScale() { return scales()[6].get(); }
ZKGanttScale* ZKGanttScale::yearScale() { return scales()[7].get(); }

ZKGanttScale* ZKGanttScale::scaleNamed(std::string_view name)
{
    const auto& list = scales();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->scaleName() == name)
            return it->get();
    return nullptr;
}

std::map<std::string, double> ZKGanttScale::defaultScaleNameToDayWidthDictionary()
{
    std::map<std::string, double> widths;
    const auto& list = scales();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        widths[(*it)->scaleName()] = ((*it)->scaleMinimumDayWidth() + (*it)->scaleMaximumDayWidth()) * 0.5;
    return widths;
}

// Fiscal years

bool ZKGanttScaleYears::fiscalYearsEnabled() { return UserDefaults::standardUserDefaults().boolForKey("FiscalYearsEnabled"); }

int64_t ZKGanttScaleYears::fiscalYearStartingMonth()
{
    if (!fiscalYearsEnabled())
        return 1;
    return UserDefaults::standardUserDefaults().integerForKey("FiscalYearStart");
}

bool ZKGanttScaleYears::fiscalYearLabeledByStartingYear()
{
    if (!fiscalYearsEnabled())
        return true;
    return UserDefaults::standardUserDefaults().boolForKey("FiscalYearLabeledByStart");
}

void ZKGanttScaleYears::setFiscalYearsEnabled(bool enabled)
{
    UserDefaults::standardUserDefaults().setObject(Value(enabled), "FiscalYearsEnabled");
}

void ZKGanttScaleYears::setFiscalYearStartingMonth(int64_t month)
{
    UserDefaults::standardUserDefaults().setObject(Value(month), "FiscalYearStart");
}

void ZKGanttScaleYears::setFiscalYearLabeledByStartingYear(bool labeledByStart)
{
    UserDefaults::standardUserDefaults().setObject(Value(labeledByStart), "FiscalYearLabeledByStart");
}

} // namespace zk
