#pragma once
// One calendar of an MPP plan. Its getters forward to the calendar
// collection reader with this calendar's UID. A full reader gathers, when
// made, its exceptions and its seven week days (Sunday first); a calendar
// without data of its own gets week days only when the project has default
// working hours and the calendar is a base calendar. Work weeks are not read
// from MPP files: that list stays empty.
//
// Predicates: Name="<letters, digits, blanks>", ResourceUID=<n>, then the
// UID form.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPIMPPCalendarReader;
class HNMSPISingleExceptionReader;
class HNMSPISingleWeekDayReader;
struct MPPWorkingTime;

class HNMSPISingleCalendarReader : public HNMSPISingleObjectReaderBase {
public:
    HNMSPISingleCalendarReader(int32_t uid, HNMSPIMPPCalendarReader* reader);
    ~HNMSPISingleCalendarReader() override;
    // A light reader for testing predicates: UID and getters, no exception,
    // week-day or work-week readers.
    static Ref<HNMSPISingleCalendarReader> forFilter(int32_t uid, HNMSPIMPPCalendarReader* reader);

    HNMSPIMPPCalendarReader* calendarReader() const { return calendarReader_; }

    bool calendarUID(int32_t* value, Error* error) const;
    bool calendarBaseCalendarUID(int32_t* value, Error* error) const;
    bool calendarIsBaseCalendar(bool* value, Error* error) const;
    // Appends the name.
    bool calendarName(std::string* value, Error* error) const;
    bool calendarResourceUID(int32_t* value, Error* error) const;
    bool calendarExceptionRecurrenceType(int32_t* type, int32_t* occurrenceCount,
                                         std::optional<SystemDate>* fromDate, std::optional<SystemDate>* toDate,
                                         int32_t index, Error* error) const;
    bool calendarExceptionRecurrenceParameter(std::vector<int64_t>* parameters, int32_t type, int32_t index,
                                              Error* error) const;
    bool calendarExceptionTimePeriodFromDate(std::optional<SystemDate>* value, int32_t index, Error* error) const;
    bool calendarExceptionTimePeriodToDate(std::optional<SystemDate>* value, int32_t index, Error* error) const;
    bool calendarExceptionWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t index, Error* error) const;
    bool calendarWeekDayDayWorking(bool* value, int32_t dayType, Error* error) const;
    bool calendarWeekDayTimePeriodFromDate(SystemDate* value, int32_t dayType, Error* error) const;
    bool calendarWeekDayTimePeriodToDate(SystemDate* value, int32_t dayType, Error* error) const;
    bool calendarWeekDayWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t dayType, Error* error) const;

    bool isBaseCalendar() const { return isBaseCalendar_; }
    bool hasCalendarData() const { return hasCalendarData_; }
    // Absent lists answer empty.
    const std::vector<Ref<HNMSPISingleWeekDayReader>>& weekDayReaders() const { return weekDayReaders_; }
    const std::vector<Ref<HNMSPISingleExceptionReader>>& exceptionReaders() const { return exceptionReaders_; }
    const std::vector<Ref<HNMSPISingleObjectReaderBase>>& workWeekReaders() const { return workWeekReaders_; }

    static std::optional<Predicate> predicateWithString(std::optional<std::string_view> text);

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    struct ForFilter {};
    HNMSPISingleCalendarReader(int32_t uid, HNMSPIMPPCalendarReader* reader, ForFilter);
    void build();

    HNMSPIMPPCalendarReader* calendarReader_;
    bool isBaseCalendar_ = false;
    bool hasCalendarData_ = false;
    std::vector<Ref<HNMSPISingleWeekDayReader>> weekDayReaders_;
    std::vector<Ref<HNMSPISingleExceptionReader>> exceptionReaders_;
    std::vector<Ref<HNMSPISingleObjectReaderBase>> workWeekReaders_;
};

} // namespace zk
