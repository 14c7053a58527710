#pragma once
// The process's local time zone for calendar arithmetic and date texts.

namespace date {
class time_zone;
}

namespace zk {

// The local zone, or null when the system names none that the time-zone
// database knows; callers then work in UTC.
const date::time_zone* vcLocalTimeZone();

} // namespace zk
