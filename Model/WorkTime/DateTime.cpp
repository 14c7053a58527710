#include "Model/WorkTime/DateTime.h"

#include "Model/WorkTime/ZKDateTime.h"

namespace zk {

DateTime::DateTime(SystemDate nsDate) : DateTime(ZKDateTime(nsDate)) {}

DateTime::DateTime(const ZKDateTime& date)
    : dayNumber_(date.dayNumber()), timeOfDay_(TimeOfDay(date.timeOfDay()))
{
}

DateTime DateTime::today()
{
    return DateTime(SystemDate::now());
}

SystemDate DateTime::toNSDate() const
{
    return ZKDateTime(dayNumber_, timeOfDay_.timeInterval()).nsDate();
}

Ref<ZKDateTime> DateTime::toZKDateTime() const
{
    return make<ZKDateTime>(dayNumber_, timeOfDay_.timeInterval());
}

SystemDate DateTime::date(int64_t dayNumber)
{
    return ZKDateTime(dayNumber, 0.0).nsDate();
}

std::string DateTime::debugDescription() const
{
    return std::to_string(dayNumber_) + "@" + timeOfDay_.debugDescription();
}

} // namespace zk
