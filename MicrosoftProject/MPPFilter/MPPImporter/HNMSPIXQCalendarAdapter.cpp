#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQCalendarAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExceptionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWeekDayReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

namespace {

// The members that pass the component's predicate (all of them without a
// filter), and, when the path goes on, the rest of the path asked of each.
template <class Member>
ValueArray collectionAnswer(const HNMSPIXQAdapter& adapter, const std::vector<Ref<Member>>& members,
                            const std::vector<MSPXQComponent>& components,
                            std::optional<HNMSPISimpleObjectReaderBase::Predicate> filter, Error* error)
{
    std::vector<Ref<Member>> kept;
    for (const Ref<Member>& member : members)
        if (!filter || (*filter)(*member))
            kept.push_back(member);
    if (components.size() == 2 || kept.empty())
        return xqObjectValues(kept);
    std::string rest = adapter.stringFromXQComponents(components, 2, 0);
    ValueArray answer;
    for (const Ref<Member>& member : kept) {
        ValueArray part = member->objectsForXQuery(rest, error);
        answer.insert(answer.end(), part.begin(), part.end());
    }
    return answer;
}

} // namespace

HNMSPIXQCalendarAdapter::HNMSPIXQCalendarAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleCalendarReader>(reader, "MSPIXQCalendarAdapter"))
{
}

HNMSPISingleCalendarReader* HNMSPIXQCalendarAdapter::typedReader() const
{
    return static_cast<HNMSPISingleCalendarReader*>(reader());
}

ValueArray HNMSPIXQCalendarAdapter::objectsForXQuery(std::string_view xquery, Error* error)
{
    std::vector<MSPXQComponent> components;
    parseXQuery(xquery, components);
    HNMSPISingleCalendarReader* calendar = typedReader();
    if (!components.empty()) {
        const std::string& first = components[0].name;
        if (first == "/") {
            const char* field = components.size() > 1 ? components[1].name.c_str() : "";
            if (std::string_view(field) == "FromDate" || std::string_view(field) == "ToDate") {
                ValueArray answer;
                for (const char* prefix : {"WeekDays/WeekDay/TimePeriod/", "Exceptions/Exception/TimePeriod/",
                                           "WorkWeeks/WorkWeek/TimePeriod/"}) {
                    ValueArray part = objectsForXQuery(std::string(prefix) + field, error);
                    answer.insert(answer.end(), part.begin(), part.end());
                }
                return answer;
            }
        } else if (first == "Exceptions" || first == "WeekDays" || first == "WorkWeeks") {
            xqAssertNoPredicate(components[0]);
            const std::string member = first.substr(0, first.size() - 1);
            if (components.size() >= 2 && components[1].name == member) {
                const std::optional<std::string>& predicate = components[1].predicate;
                if (first == "Exceptions")
                    return collectionAnswer(*this, calendar->exceptionReaders(), components,
                                            HNMSPISingleExceptionReader::predicateWithString(predicate), error);
                if (first == "WeekDays")
                    return collectionAnswer(*this, calendar->weekDayReaders(), components,
                                            HNMSPISingleWeekDayReader::predicateWithString(predicate), error);
                // Work weeks follow the week-day rules; MPP calendars have none.
                return collectionAnswer(*this, calendar->workWeekReaders(), components,
                                        HNMSPISingleWeekDayReader::predicateWithString(predicate), error);
            }
        }
    }
    HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    return {};
}

std::optional<std::string> HNMSPIXQCalendarAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleCalendarReader* calendar = typedReader();
    if (xquery == "Name") {
        std::string name;
        if (!calendar->calendarName(&name, error))
            return std::nullopt;
        return name;
    }
    int32_t number = 0;
    if (xquery == "BaseCalendarUID")
        return calendar->calendarBaseCalendarUID(&number, error) ? std::optional(xqDecimal(number)) : std::nullopt;
    if (xquery == "IsBaseCalendar") {
        bool flag = false;
        if (!calendar->calendarIsBaseCalendar(&flag, error))
            return std::nullopt;
        return std::string(flag ? "1" : "0");
    }
    if (xquery == "UID")
        return calendar->calendarUID(&number, error) ? std::optional(xqDecimal(number)) : std::nullopt;
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

int64_t HNMSPIXQCalendarAdapter::intValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleCalendarReader* calendar = typedReader();
    int32_t number = 0;
    if (xquery == "BaseCalendarUID")
        return calendar->calendarBaseCalendarUID(&number, error) ? number : 0;
    if (xquery == "UID")
        return calendar->calendarUID(&number, error) ? number : 0;
    return HNMSPIXQAdapter::intValueForXQuery(xquery, error);
}

bool HNMSPIXQCalendarAdapter::boolValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "IsBaseCalendar") {
        bool flag = false;
        return typedReader()->calendarIsBaseCalendar(&flag, error) && flag;
    }
    return HNMSPIXQAdapter::boolValueForXQuery(xquery, error);
}

} // namespace zk
