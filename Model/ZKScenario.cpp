#include "Model/ZKScenario.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Style/VSStyle.h"

namespace zk {

Ref<ZKDateTime> ZKScenario::genericStartDate()
{
    static const Ref<ZKDateTime> date = [] {
        DateComponents c;
        c.year = 2001;
        c.month = 1;
        c.day = 1;
        c.minute = 0;
        c.second = 0;
        const Calendar& calendar = Calendar::cachedCalendar();
        // The composed midnight is always representable; where a clock change
        // skips it, the day's first instant is the right origin.
        const SystemDate origin = calendar.dateFromComponents(c).value_or(calendar.firstInstantOfLocalDay(0));
        return Ref<ZKDateTime>(new ZKDateTime(origin, 0, 0.0));
    }();
    return date;
}

ZKScenario::~ZKScenario() = default;

Ref<VSStyle> ZKScenario::baseStyle() const
{
    return nullptr;
}

Ref<VSStyle> ZKScenario::noteStyle() const
{
    return nullptr;
}

} // namespace zk
