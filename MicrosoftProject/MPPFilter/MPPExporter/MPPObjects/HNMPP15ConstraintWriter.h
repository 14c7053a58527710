#pragma once
// Writes the dependency storage "TBkndCons": one 20-byte fixed record and one
// GUID record per link, and the template's var index.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

#include <cstdint>
#include <utility>

namespace zk {

struct HNMPPConstraint;

class HNMPP15ConstraintWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;
    bool writeDataForProject(HNMPPProject& project) override;

    // The lag as stored: value and unit code (7 tenths of a minute, 4 or 6
    // elapsed, 19 or 20 percent).
    static std::pair<int64_t, uint16_t> storedLag(const HNMPPConstraint& link);
};

} // namespace zk
