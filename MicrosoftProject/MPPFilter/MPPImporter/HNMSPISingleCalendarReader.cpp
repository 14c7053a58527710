#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExceptionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWeekDayReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQCalendarAdapter.h"

namespace zk {

HNMSPISingleCalendarReader::HNMSPISingleCalendarReader(int32_t uid, HNMSPIMPPCalendarReader* reader, ForFilter)
    : HNMSPISingleObjectReaderBase(uid, reader), calendarReader_(reader)
{
}

HNMSPISingleCalendarReader::HNMSPISingleCalendarReader(int32_t uid, HNMSPIMPPCalendarReader* reader)
    : HNMSPISingleCalendarReader(uid, reader, ForFilter{})
{
    build();
}

HNMSPISingleCalendarReader::~HNMSPISingleCalendarReader() = default;

Ref<HNMSPISingleCalendarReader> HNMSPISingleCalendarReader::forFilter(int32_t uid, HNMSPIMPPCalendarReader* reader)
{
    return Ref<HNMSPISingleCalendarReader>(new HNMSPISingleCalendarReader(uid, reader, ForFilter{}));
}

void HNMSPISingleCalendarReader::build()
{
    bool isBase = false;
    isBaseCalendar_ = calendarIsBaseCalendar(&isBase, nullptr) && isBase;
    hasCalendarData_ = calendarReader_->hasCalendarDataForUID(uid());
    if (hasCalendarData_) {
        int32_t count = 0;
        if (calendarReader_->calendarExceptionsCount(&count, uid()) && count > 0) {
            for (int32_t index = 0; index < count; ++index)
                exceptionReaders_.push_back(make<HNMSPISingleExceptionReader>(index, this));
        }
    } else {
        // Without data of its own only a base calendar takes the project's
        // default working hours as its week.
        int32_t baseUID = 0;
        if (!calendarReader_->hasDefaultWorkingHours() || !calendarBaseCalendarUID(&baseUID, nullptr) ||
            (baseUID != -1 && baseUID != uid()))
            return;
    }
    for (int32_t dayType = 1; dayType <= 7; ++dayType)
        weekDayReaders_.push_back(make<HNMSPISingleWeekDayReader>(dayType, this));
}

bool HNMSPISingleCalendarReader::calendarUID(int32_t* value, Error*) const
{
    *value = uid();
    return true;
}

#define ZK_FORWARD(call)                                                                                \
    std::optional<Error> found;                                                                         \
    return xqPassError(calendarReader_->call, found, error)

bool HNMSPISingleCalendarReader::calendarBaseCalendarUID(int32_t* value, Error* error) const
{
    ZK_FORWARD(calendarBaseCalendarUID(value, uid(), &found));
}

bool HNMSPISingleCalendarReader::calendarIsBaseCalendar(bool* value, Error* error) const
{
    ZK_FORWARD(calendarIsBaseCalendar(value, uid(), &found));
}

bool HNMSPISingleCalendarReader::calendarName(std::string* value, Error* error) const
{
    ZK_FORWARD(calendarName(value, uid(), &found));
}

bool HNMSPISingleCalendarReader::calendarResourceUID(int32_t* value, Error* error) const
{
    ZK_FORWARD(calendarResourceUID(value, uid(), &found));
}

bool HNMSPISingleCalendarReader::calendarExceptionRecurrenceType(int32_t* type, int32_t* occurrenceCount,
                                                                 std::optional<SystemDate>* fromDate,
                                                                 std::optional<SystemDate>* toDate, int32_t index,
                                                                 Error* error) const
{
    ZK_FORWARD(calendarExceptionRecurrenceType(type, occurrenceCount, fromDate, toDate, uid(), index, &found));
}

bool HNMSPISingleCalendarReader::calendarExceptionRecurrenceParameter(std::vector<int64_t>* parameters, int32_t type,
                                                                      int32_t index, Error* error) const
{
    ZK_FORWARD(calendarExceptionRecurrenceParameter(parameters, type, uid(), index, &found));
}

bool HNMSPISingleCalendarReader::calendarExceptionTimePeriodFromDate(std::optional<SystemDate>* value, int32_t index,
                                                                     Error* error) const
{
    ZK_FORWARD(calendarExceptionTimePeriodFromDate(value, uid(), index, &found));
}

bool HNMSPISingleCalendarReader::calendarExceptionTimePeriodToDate(std::optional<SystemDate>* value, int32_t index,
                                                                   Error* error) const
{
    ZK_FORWARD(calendarExceptionTimePeriodToDate(value, uid(), index, &found));
}

bool HNMSPISingleCalendarReader::calendarExceptionWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t index,
                                                               Error* error) const
{
    ZK_FORWARD(calendarExceptionWorkingTimes(times, uid(), index, &found));
}

bool HNMSPISingleCalendarReader::calendarWeekDayDayWorking(bool* value, int32_t dayType, Error* error) const
{
    ZK_FORWARD(calendarWeekDayDayWorking(value, uid(), dayType, &found));
}

bool HNMSPISingleCalendarReader::calendarWeekDayTimePeriodFromDate(SystemDate* value, int32_t dayType,
                                                                   Error* error) const
{
    ZK_FORWARD(calendarWeekDayTimePeriodFromDate(value, uid(), dayType, &found));
}

bool HNMSPISingleCalendarReader::calendarWeekDayTimePeriodToDate(SystemDate* value, int32_t dayType,
                                                                 Error* error) const
{
    ZK_FORWARD(calendarWeekDayTimePeriodToDate(value, uid(), dayType, &found));
}

bool HNMSPISingleCalendarReader::calendarWeekDayWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t dayType,
                                                             Error* error) const
{
    ZK_FORWARD(calendarWeekDayWorkingTimes(times, uid(), dayType, &found));
}

#undef ZK_FORWARD

std::optional<HNMSPISimpleObjectReaderBase::Predicate>
HNMSPISingleCalendarReader::predicateWithString(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    auto calendar = [](const Object& object) {
        auto* reader = dynamic_cast<const HNMSPISingleCalendarReader*>(&object);
        if (!reader)
            unexpectedObjectInPredicate();
        return reader;
    };
    std::vector<std::string> groups;
    if (matchPredicate("Name=\"([[:alnum:] ]*)\"", *text, groups)) {
        return Predicate([calendar, name = groups[0]](const Object& object) {
            std::string found;
            return calendar(object)->calendarName(&found, nullptr) && found == name;
        });
    }
    if (matchPredicate("ResourceUID=([[:digit:]]+)", *text, groups)) {
        return Predicate([calendar, number = predicateNumber(groups[0])](const Object& object) {
            int32_t resourceUID = -1;
            return calendar(object)->calendarResourceUID(&resourceUID, nullptr) && resourceUID == number;
        });
    }
    return HNMSPISingleObjectReaderBase::predicateWithString(text);
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleCalendarReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQCalendarAdapter>(this);
}

} // namespace zk
