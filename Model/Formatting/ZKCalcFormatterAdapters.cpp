#include "Model/Formatting/ZKCalcFormatterAdapters.h"

#include "Calc/VCFunction.h"
#include "Calc/VCTimeSpan.h"
#include "Model/Plan/ZKProject.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <cmath>

namespace zk {

namespace {

double secondsOfSpan(const Value& span)
{
    if (span.isObject()) {
        if (auto* timeSpan = dynamic_cast<const VCTimeSpan*>(span.objectValue().get()))
            return timeSpan->seconds();
        return 0;
    }
    return span.isNumber() ? span.doubleValue() : 0;
}

bool isWhole(float count)
{
    return std::isfinite(count) && count == std::trunc(count) && std::fabs(count) < 1e9f;
}

// The calendar units of an elapsed span, when every count is whole.
std::optional<VCDateComponents> calendarComponents(const VFTimeSpan& span)
{
    if (!span.elapsed())
        return std::nullopt;
    for (float count : {span.years(), span.months(), span.weeks(), span.days(), span.hours(), span.minutes()}) {
        if (!isWhole(count))
            return std::nullopt;
    }
    if (!std::isfinite(span.seconds()))
        return std::nullopt;
    VCDateComponents components;
    components.years = int64_t(span.years());
    components.months = int64_t(span.months());
    components.weeksOfMonth = int64_t(span.weeks());
    components.days = int64_t(span.days());
    components.hours = int64_t(span.hours());
    components.minutes = int64_t(span.minutes());
    components.seconds = span.seconds();
    return components;
}

} // namespace

ZKCalcTimeSpanFormatter::ZKCalcTimeSpanFormatter(ZKProject* project) : project_(project) {}

std::string ZKCalcTimeSpanFormatter::stringForObjectValue(const Value& span) const
{
    Ref<ZKProject> project = project_.lock();
    if (!project)
        return VCFunction::defaultTimeSpanFormatter()->stringForObjectValue(span);
    return project->sharedDurationFormatter().stringForObjectValue(Value(secondsOfSpan(span)));
}

bool ZKCalcTimeSpanFormatter::getObjectValue(Value* objectValue, std::string_view forString,
                                             std::string* errorDescription) const
{
    Ref<ZKProject> project = project_.lock();
    if (!project)
        return VCFunction::defaultTimeSpanFormatter()->getObjectValue(objectValue, forString, errorDescription);
    std::optional<VFTimeSpan> span = project->sharedDurationFormatter().timeSpanValueForString(forString, errorDescription);
    if (!span)
        return false;
    const double seconds = span->floatValueInSeconds();
    Value value;
    if (auto components = calendarComponents(*span))
        value = Value(Ref<Object>(make<VCTimeSpan>(seconds, *components)));
    else
        value = timeSpanValueForNumberValue(Value(seconds));
    if (value.isNull()) {
        if (errorDescription)
            *errorDescription = "The time span is too long.";
        return false;
    }
    if (objectValue)
        *objectValue = std::move(value);
    return true;
}

Value ZKCalcTimeSpanFormatter::timeSpanValueForNumberValue(const Value& seconds) const
{
    return VCFunction::defaultTimeSpanFormatter()->timeSpanValueForNumberValue(seconds);
}

} // namespace zk
