#pragma once
// Reads the calendars of an MPP file from its "TBkndCal" storage: name, base
// calendar, resource, the working state and working times of the seven week
// days, and the exceptions (date ranges with their own working times and
// recurrence).
//
// A calendar's var data holds one block: seven 60-byte week-day records (from
// the list's calendarWeekDayWorkingTimesOffset), then, in versions 12 and
// later, the exception count and a chain of exception records; version 9
// keeps the count at the start of the block and the records at fixed steps.
// A week day that the calendar does not define comes from its base calendar,
// else from the project's default week (the "Props" property of key 40, read
// when the reader is made, its blocks from the same week-day offset), else from the standard week (Monday to Friday
// 08:00-12:00 and 13:00-17:00).
//
// Working times are pairs of microseconds since midnight. Dates are day
// numbers since the MPP epoch. Every operation takes the calendar UID and an
// optional error place; on failure the place receives the current error of
// the stream reader concerned (none when it has none). Counts, offsets and
// lengths from the file are bounded by the block: a range count beyond the
// record's room, or an exception chain that leaves the block or does not move
// on, stops at the last complete range or record.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPIPropsReader;

class HNMSPIMPPCalendarReader : public HNMSPIMPPDataDirectoryReader, public virtual HNMSPIMPPAbsCalendarReader {
public:
    static constexpr int32_t kWeekDayBlockSize = 60;
    static constexpr int32_t kDefaultWeekSize = 7 * kWeekDayBlockSize;

    // The reader of the project reader's "TBkndCal"; the default week comes
    // from the project's "Props".
    HNMSPIMPPCalendarReader(Ref<SSLStorage> dataDirectory, std::string name, HNMSPIMPPProjectReader* parentReader);
    // The same without a project reader; `projectProps` (may be null) holds
    // the default week.
    HNMSPIMPPCalendarReader(Ref<SSLStorage> dataDirectory, std::string name,
                            const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion,
                            HNMSPIPropsReader* projectProps);

    int32_t propCalendarData() const { return propCalendarData_; }
    int32_t weekDaysDataSize() const { return weekDaysDataSize_; }
    int32_t weekDayWorkingTimesOffset() const { return weekDayWorkingTimesOffset_; }
    int64_t exceptionBlockSize() const { return exceptionBlockSize_; }
    // Calendar UID → offsets of its exception records after the week days.
    const std::map<int32_t, std::vector<int64_t>>& uidToExceptionOffsetsMap() const
    {
        return uidToExceptionOffsetsMap_;
    }
    // True when the project's default week was read.
    bool hasDefaultWorkingHours() const override { return defaultWeek_.has_value(); }

    bool hasCalendarDataForUID(int32_t uid) const override;

    bool calendarUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // Appends the name.
    bool calendarName(std::string* name, int32_t uid, std::optional<Error>* error = nullptr) override;
    // −1 for a base calendar (a stored 0, or 1 on calendar 1).
    bool calendarBaseCalendarUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool calendarIsBaseCalendar(bool* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // −1 when the calendar belongs to no resource.
    bool calendarResourceUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;

    // Day types 1 (Sunday) to 7 (Saturday); another throws std::logic_error
    // ("Unexpected dayType: N.").
    bool calendarWeekDayDayWorking(bool* value, int32_t uid, int32_t dayType,
                                   std::optional<Error>* error = nullptr) override;
    // Appends the day's ranges; a derived calendar's day taken from its base
    // has none here.
    bool calendarWeekDayWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t uid, int32_t dayType,
                                     std::optional<Error>* error = nullptr) override;
    // Week days carry no dates: always false.
    bool calendarWeekDayTimePeriodFromDate(SystemDate* value, int32_t uid, int32_t dayType,
                                           std::optional<Error>* error = nullptr) override;
    bool calendarWeekDayTimePeriodToDate(SystemDate* value, int32_t uid, int32_t dayType,
                                         std::optional<Error>* error = nullptr) override;

    bool calendarExceptionsCount(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // First and last day of exception `index` (from 0); a stored −1 gives no
    // date and succeeds.
    bool calendarExceptionTimePeriodFromDate(std::optional<SystemDate>* value, int32_t uid, int32_t index,
                                             std::optional<Error>* error = nullptr) override;
    bool calendarExceptionTimePeriodToDate(std::optional<SystemDate>* value, int32_t uid, int32_t index,
                                           std::optional<Error>* error = nullptr) override;
    bool calendarExceptionWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t uid, int32_t index,
                                       std::optional<Error>* error = nullptr) override;
    bool calendarExceptionRecurrenceType(int32_t* type, int32_t* occurrenceCount,
                                         std::optional<SystemDate>* fromDate, std::optional<SystemDate>* toDate,
                                         int32_t uid, int32_t index, std::optional<Error>* error = nullptr) override;
    // Appends the parameters of recurrence `type`; nothing for a type
    // without parameters.
    bool calendarExceptionRecurrenceParameter(std::vector<int64_t>* parameters, int32_t type, int32_t uid,
                                              int32_t index, std::optional<Error>* error = nullptr) override;

    // The 60 bytes of week day `dayIndex` (0 = Sunday) of the calendar, or
    // of the default week when the calendar has no data.
    bool readWeekDayDataByteArray(uint8_t* buffer, int32_t calendarUID, int32_t dayIndex) override;
    // The bytes of exception record `index`.
    bool readCaladarExceptionData(std::vector<uint8_t>* data, int32_t uid, int32_t index) override;

    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                HNMPPDataReader* caller) override;

private:
    void setUp(HNMSPIPropsReader* projectProps);
    void readDefaultWeek(HNMSPIPropsReader* projectProps);
    void recordExceptionOffsets(int32_t uid);
    void checkDayType(int32_t dayType) const;
    bool readExceptionShort(int16_t* value, int32_t uid, int32_t index, int32_t offset);
    bool readExceptionDate(std::optional<SystemDate>* value, int32_t uid, int32_t index, int32_t offset);
    void storeVarDataError(std::optional<Error>* error) const;
    void storeFixedDataError(std::optional<Error>* error) const;

    int32_t propCalendarData_ = -1;
    int32_t weekDaysDataSize_ = 0;
    int32_t weekDayWorkingTimesOffset_ = 0;
    int64_t exceptionBlockSize_ = 0;
    std::map<int32_t, std::vector<int64_t>> uidToExceptionOffsetsMap_;
    std::optional<std::array<uint8_t, kDefaultWeekSize>> defaultWeek_;
};

} // namespace zk
