#pragma once
// One exception of a calendar (by its index in the calendar), with its
// recurrence type and count, its date range and its working times gathered
// when made. Its provider is the single calendar reader that owns it. An
// exception whose recurrence cannot be read has type 1, count 0 and no date
// range; one without working times is not working.
//
// Predicate: "DayWorking=w and Type=t".

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISimpleObjectReaderBase.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zk {

class HNMSPISingleCalendarReader;
class HNMSPISingleTimePeriodReader;
class HNMSPISingleWorkingTimeReader;

class HNMSPISingleExceptionReader : public HNMSPISimpleObjectReaderBase {
public:
    HNMSPISingleExceptionReader(int32_t index, HNMSPISingleCalendarReader* calendarReader);
    ~HNMSPISingleExceptionReader() override;

    int32_t index() const { return index_; }
    int32_t freq() const { return freq_; }
    int32_t occurrenceCount() const { return occurrenceCount_; }
    bool isDayWorking() const { return isDayWorking_; }
    HNMSPISingleCalendarReader* calendarReader() const { return calendarReader_; }
    // Null when the exception has no date range.
    HNMSPISingleTimePeriodReader* timePeriodReader() const { return timePeriodReader_.get(); }
    const std::vector<Ref<HNMSPISingleWorkingTimeReader>>& workingTimeReaders() const { return workingTimeReaders_; }

    // Writes isDayWorking(); always true.
    bool exceptionDayWorking(bool* value, Error* error) const;
    // False, without an error, when there is no date range.
    bool exceptionTimePeriodFromDate(SystemDate* value, Error* error) const;
    bool exceptionTimePeriodToDate(SystemDate* value, Error* error) const;
    // The parameters of the exception's recurrence type.
    bool calendarExceptionRecurrenceParameter(std::vector<int64_t>* parameters, Error* error) const;

    static std::optional<Predicate> predicateWithString(std::optional<std::string_view> text);

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    int32_t index_;
    HNMSPISingleCalendarReader* calendarReader_;
    int32_t freq_ = 1;
    int32_t occurrenceCount_ = 0;
    bool isDayWorking_ = false;
    Ref<HNMSPISingleTimePeriodReader> timePeriodReader_;
    std::vector<Ref<HNMSPISingleWorkingTimeReader>> workingTimeReaders_;
};

} // namespace zk
