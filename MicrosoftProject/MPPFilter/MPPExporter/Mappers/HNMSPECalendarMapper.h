#pragma once
// Plan schedules as MPP calendars: the top resource's schedule is the
// project's standard calendar, with its time-off and overtime events as
// exceptions; every resource's schedule gives it a calendar based on the
// standard one.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPCalendar.h"

namespace zk {

class VFXMLElement;

// Fills the week and the exceptions from a `schedule` element; a missing
// schedule leaves the calendar as it is.
void mapScheduleToCalendar(const VFXMLElement* schedule, HNMPPCalendar& calendar);

} // namespace zk
