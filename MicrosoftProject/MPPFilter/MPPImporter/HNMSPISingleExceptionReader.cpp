#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExceptionReader.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimePeriodReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQExceptionAdapter.h"

namespace zk {

HNMSPISingleExceptionReader::HNMSPISingleExceptionReader(int32_t index, HNMSPISingleCalendarReader* calendarReader)
    : HNMSPISimpleObjectReaderBase(calendarReader)
    , index_(index)
    , calendarReader_(calendarReader)
{
    int32_t type = 1, count = 0;
    std::optional<SystemDate> from, to;
    if (calendarReader_->calendarExceptionRecurrenceType(&type, &count, &from, &to, index_, nullptr)) {
        freq_ = type;
        occurrenceCount_ = count;
    } else {
        from.reset();
        to.reset();
    }
    if (from && to)
        timePeriodReader_ = make<HNMSPISingleTimePeriodReader>(*from, *to, this);
    std::vector<MPPWorkingTime> times;
    if (calendarReader_->calendarExceptionWorkingTimes(&times, index_, nullptr)) {
        for (const MPPWorkingTime& time : times)
            workingTimeReaders_.push_back(make<HNMSPISingleWorkingTimeReader>(time.fromTime, time.toTime, this));
    }
    isDayWorking_ = !workingTimeReaders_.empty();
}

HNMSPISingleExceptionReader::~HNMSPISingleExceptionReader() = default;

bool HNMSPISingleExceptionReader::exceptionDayWorking(bool* value, Error*) const
{
    *value = isDayWorking_;
    return true;
}

bool HNMSPISingleExceptionReader::exceptionTimePeriodFromDate(SystemDate* value, Error*) const
{
    if (!timePeriodReader_)
        return false;
    *value = timePeriodReader_->fromDate();
    return true;
}

bool HNMSPISingleExceptionReader::exceptionTimePeriodToDate(SystemDate* value, Error*) const
{
    if (!timePeriodReader_)
        return false;
    *value = timePeriodReader_->toDate();
    return true;
}

bool HNMSPISingleExceptionReader::calendarExceptionRecurrenceParameter(
    std::vector<int64_t>* parameters, Error* error) const
{
    return calendarReader_->calendarExceptionRecurrenceParameter(parameters, freq_, index_, error);
}

std::optional<HNMSPISimpleObjectReaderBase::Predicate> HNMSPISingleExceptionReader::predicateWithString(
    std::optional<std::string_view> text)
{
    std::vector<std::string> groups;
    if (!text
        || !HNMSPISingleObjectReaderBase::matchPredicate(
            "DayWorking=([[:digit:]]+) and Type=([[:digit:]]+)", *text, groups))
        return std::nullopt;
    bool working = HNMSPISingleObjectReaderBase::predicateNumber(groups[0]) != 0;
    int32_t type = HNMSPISingleObjectReaderBase::predicateNumber(groups[1]);
    return Predicate([working, type](const Object& object) {
        auto* reader = dynamic_cast<const HNMSPISingleExceptionReader*>(&object);
        if (!reader)
            HNMSPISingleObjectReaderBase::unexpectedObjectInPredicate();
        return reader->isDayWorking() == working && reader->freq() == type;
    });
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleExceptionReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQExceptionAdapter>(this);
}

} // namespace zk
