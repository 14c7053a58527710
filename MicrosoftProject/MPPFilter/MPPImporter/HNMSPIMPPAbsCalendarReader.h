#pragma once
// The operations of a reader of an MPP file's calendars ("TBkndCal"): name,
// base calendar, resource, the seven week days and the exceptions of each
// calendar by UID. Implemented by HNMSPIMPPCalendarReader, whose header says
// how each answer is read.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsObjCollectionReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

// A working range of a day, microseconds since midnight.
struct MPPWorkingTime {
    int64_t fromTime = 0;
    int64_t toTime = 0;
    friend bool operator==(const MPPWorkingTime&, const MPPWorkingTime&) = default;
};

class HNMSPIMPPAbsCalendarReader : public virtual HNMSPIMPPAbsObjCollectionReader {
public:
    // True when the project's default week was read.
    virtual bool hasDefaultWorkingHours() const = 0;
    virtual bool hasCalendarDataForUID(int32_t uid) const = 0;
    virtual bool calendarUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Appends the name.
    virtual bool calendarName(std::string* name, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // −1 for a base calendar (a stored 0, or 1 on calendar 1).
    virtual bool calendarBaseCalendarUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool calendarIsBaseCalendar(bool* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // −1 when the calendar belongs to no resource.
    virtual bool calendarResourceUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Day types 1 (Sunday) to 7 (Saturday); another throws std::logic_error
    // ("Unexpected dayType: N.").
    virtual bool calendarWeekDayDayWorking(bool* value, int32_t uid, int32_t dayType,
                                           std::optional<Error>* error = nullptr) = 0;
    // Appends the day's ranges; a derived calendar's day taken from its base
    // has none here.
    virtual bool calendarWeekDayWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t uid, int32_t dayType,
                                             std::optional<Error>* error = nullptr) = 0;
    // Week days carry no dates: always false.
    virtual bool calendarWeekDayTimePeriodFromDate(SystemDate* value, int32_t uid, int32_t dayType,
                                                   std::optional<Error>* error = nullptr) = 0;
    virtual bool calendarWeekDayTimePeriodToDate(SystemDate* value, int32_t uid, int32_t dayType,
                                                 std::optional<Error>* error = nullptr) = 0;
    virtual bool calendarExceptionsCount(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // First and last day of exception `index` (from 0); a stored −1 gives no
    // date and succeeds.
    virtual bool calendarExceptionTimePeriodFromDate(std::optional<SystemDate>* value, int32_t uid, int32_t index,
                                                     std::optional<Error>* error = nullptr) = 0;
    virtual bool calendarExceptionTimePeriodToDate(std::optional<SystemDate>* value, int32_t uid, int32_t index,
                                                   std::optional<Error>* error = nullptr) = 0;
    virtual bool calendarExceptionWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t uid, int32_t index,
                                               std::optional<Error>* error = nullptr) = 0;
    virtual bool calendarExceptionRecurrenceType(int32_t* type, int32_t* occurrenceCount,
                                                 std::optional<SystemDate>* fromDate, std::optional<SystemDate>* toDate,
                                                 int32_t uid, int32_t index, std::optional<Error>* error = nullptr) = 0;
    // Appends the parameters of recurrence `type`; nothing for a type
    // without parameters.
    virtual bool calendarExceptionRecurrenceParameter(std::vector<int64_t>* parameters, int32_t type, int32_t uid,
                                                      int32_t index, std::optional<Error>* error = nullptr) = 0;
    // The 60 bytes of week day `dayIndex` (0 = Sunday) of the calendar, or
    // of the default week when the calendar has no data.
    virtual bool readWeekDayDataByteArray(uint8_t* buffer, int32_t calendarUID, int32_t dayIndex) = 0;
    // The bytes of exception record `index`.
    virtual bool readCaladarExceptionData(std::vector<uint8_t>* data, int32_t uid, int32_t index) = 0;
};

} // namespace zk
