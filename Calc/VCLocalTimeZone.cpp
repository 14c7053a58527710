#include "Calc/VCLocalTimeZone.h"

#include <date/tz.h>

namespace zk {

const date::time_zone* vcLocalTimeZone()
{
    // Looked up on each call so that a change of TZ is followed; the
    // database caches the zones themselves.
    try {
        return date::current_zone();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace zk
