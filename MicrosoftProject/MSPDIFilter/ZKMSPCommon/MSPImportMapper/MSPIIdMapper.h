#pragma once
// Plan identifiers of imported objects: "t" or "r" followed by the MS
// Project UID, so that the actual plan and its baselines share them.

#include <string>
#include <string_view>

namespace zk {

class MSPIIdMapper {
public:
    // The empty text for an empty UID; a negative UID throws.
    std::string taskIdFromMspdiUID(std::string_view uid) const;
    std::string resourceIdFromMspdiUID(std::string_view uid) const;
};

} // namespace zk
