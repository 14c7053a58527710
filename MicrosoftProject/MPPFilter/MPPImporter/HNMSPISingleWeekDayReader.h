#pragma once
// One week day (1 Sunday to 7 Saturday) of a calendar, with its working
// times gathered when made. Its provider is the single calendar reader that
// owns it.
//
// Predicates: "DayType>=n and DayType<=m" (n <= day type <= m) and
// "DayType=n and DayWorking=w".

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
class HNMSPISingleWorkingTimeReader;

class HNMSPISingleWeekDayReader : public HNMSPISimpleObjectReaderBase {
public:
    // A calendar that cannot give the day's working times leaves the list
    // empty.
    HNMSPISingleWeekDayReader(int32_t dayType, HNMSPISingleCalendarReader* calendarReader);
    ~HNMSPISingleWeekDayReader() override;

    int32_t dayType() const { return dayType_; }
    HNMSPISingleCalendarReader* calendarReader() const { return calendarReader_; }
    const std::vector<Ref<HNMSPISingleWorkingTimeReader>>& workingTimeReaders() const { return workingTimeReaders_; }

    // True without asking the calendar when the day has working times.
    bool weekDayDayWorking(bool* value, Error* error) const;
    bool weekDayTimePeriodFromDate(SystemDate* value, Error* error) const;
    bool weekDayTimePeriodToDate(SystemDate* value, Error* error) const;

    static std::optional<Predicate> predicateWithString(std::optional<std::string_view> text);

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    int32_t dayType_;
    HNMSPISingleCalendarReader* calendarReader_;
    std::vector<Ref<HNMSPISingleWorkingTimeReader>> workingTimeReaders_;
};

} // namespace zk
