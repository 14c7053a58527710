#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIRecurrence.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPICalendarMapper.h"

namespace zk {

std::string mspiRecurrenceRule(int32_t type, int32_t occurrences, const std::vector<int64_t>& parameters)
{
    return HNMSPICalendarMapper::newReoccurenceRule(type, occurrences, parameters);
}

SystemDate mspiFirstOccurrence(int32_t type, const std::vector<int64_t>& parameters, SystemDate from)
{
    return HNMSPICalendarMapper::firstOccurrenceDate(type, parameters, from);
}

} // namespace zk
