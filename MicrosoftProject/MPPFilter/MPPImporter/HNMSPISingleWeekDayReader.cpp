#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWeekDayReader.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQWeekDayAdapter.h"

namespace zk {

HNMSPISingleWeekDayReader::HNMSPISingleWeekDayReader(int32_t dayType, HNMSPISingleCalendarReader* calendarReader)
    : HNMSPISimpleObjectReaderBase(calendarReader)
    , dayType_(dayType)
    , calendarReader_(calendarReader)
{
    std::vector<MPPWorkingTime> times;
    if (!calendarReader_->calendarWeekDayWorkingTimes(&times, dayType_, nullptr))
        return;
    for (const MPPWorkingTime& time : times)
        workingTimeReaders_.push_back(make<HNMSPISingleWorkingTimeReader>(time.fromTime, time.toTime, this));
}

HNMSPISingleWeekDayReader::~HNMSPISingleWeekDayReader() = default;

bool HNMSPISingleWeekDayReader::weekDayDayWorking(bool* value, Error* error) const
{
    if (!workingTimeReaders_.empty()) {
        *value = true;
        return true;
    }
    return calendarReader_->calendarWeekDayDayWorking(value, dayType_, error);
}

bool HNMSPISingleWeekDayReader::weekDayTimePeriodFromDate(SystemDate* value, Error* error) const
{
    return calendarReader_->calendarWeekDayTimePeriodFromDate(value, dayType_, error);
}

bool HNMSPISingleWeekDayReader::weekDayTimePeriodToDate(SystemDate* value, Error* error) const
{
    return calendarReader_->calendarWeekDayTimePeriodToDate(value, dayType_, error);
}

std::optional<HNMSPISimpleObjectReaderBase::Predicate> HNMSPISingleWeekDayReader::predicateWithString(
    std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    auto weekDay = [](const Object& object) {
        auto* reader = dynamic_cast<const HNMSPISingleWeekDayReader*>(&object);
        if (!reader)
            HNMSPISingleObjectReaderBase::unexpectedObjectInPredicate();
        return reader;
    };
    std::vector<std::string> groups;
    if (HNMSPISingleObjectReaderBase::matchPredicate(
            "DayType>=([[:digit:]]+) and DayType<=([[:digit:]]+)", *text, groups)) {
        int32_t from = HNMSPISingleObjectReaderBase::predicateNumber(groups[0]),
                to = HNMSPISingleObjectReaderBase::predicateNumber(groups[1]);
        return Predicate([weekDay, from, to](const Object& object) {
            int32_t day = weekDay(object)->dayType();
            return from <= day && day <= to;
        });
    }
    if (HNMSPISingleObjectReaderBase::matchPredicate(
            "DayType=([[:digit:]]+) and DayWorking=([[:digit:]]+)", *text, groups)) {
        int32_t day = HNMSPISingleObjectReaderBase::predicateNumber(groups[0]);
        bool working = HNMSPISingleObjectReaderBase::predicateNumber(groups[1]) != 0;
        return Predicate([weekDay, day, working](const Object& object) {
            const HNMSPISingleWeekDayReader* reader = weekDay(object);
            bool isWorking = false;
            return reader->weekDayDayWorking(&isWorking, nullptr) && reader->dayType() == day && isWorking == working;
        });
    }
    return std::nullopt;
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleWeekDayReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQWeekDayAdapter>(this);
}

} // namespace zk
