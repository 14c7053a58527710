#pragma once
// Plan identifiers of imported objects: "t" or "r" followed by the MS Project
// UID, so that the actual plan and its baselines share identifiers. The
// hidden top task and top resource are "t-1" and "r-1"; UIDs are never
// negative, so a negative UID is a consistency failure.
#include <string>
#include <string_view>

namespace zk {

class HNMSPIIdMapper {
public:
    std::string taskIdFromMspdiUID(std::string_view uid) const;
    std::string resourceIdFromMspdiUID(std::string_view uid) const;
};

} // namespace zk
