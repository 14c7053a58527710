#pragma once
// Writes the calendar storage "TBkndCal": the standard calendar (ID 1), the
// default resource's calendar (ID 2, fixed blocks only), the base calendars
// and one calendar per resource, with their weeks, work weeks and exceptions.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

#include <cstdint>
#include <vector>

namespace zk {

class HNMPPData;
class HNMPPVar2Data;

class HNMPP15CalendarWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;

    static void preprocessProject(HNMPPProject& project);
    static bool calendarDataShouldBeWritten(const HNMPPCalendar& calendar);
    bool writeDataForProject(HNMPPProject& project) override;

    // A 58-byte ranges block; throws TooManyRangesException past 5 ranges.
    static void writeRanges(HNMPPData& data, const HNMPPTimeRanges* ranges);

private:
    std::vector<HNMPPCalendar*> calendarsInOrder() const;
    void writeCalendarVar2Data(HNMPPVar2Data& data, const HNMPPCalendar& calendar);
    void writeCalendarException(HNMPPData& data, const HNMPPCalendarException& exception);
    void writeFixedBlocks();

    uint32_t exceptionCounter_ = 1;
};

} // namespace zk
