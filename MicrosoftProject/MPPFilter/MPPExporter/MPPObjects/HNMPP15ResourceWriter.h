#pragma once
// Writes the resource storage "TBkndRsc": a default record (ID 0) and one
// record per resource, with names, custom texts, notes and baselines.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

#include <cstdint>

namespace zk {

class HNMPP15ResourceWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;

    // Drops the placeholder resource (the first with ID 0) and moves every
    // resource's first baseline to baseline0.
    static void preprocessProject(HNMPPProject& project);
    bool writeDataForProject(HNMPPProject& project) override;

    static uint16_t getTextFieldTypeForIndex(size_t k);
    // The upper word of the double n + 1; 0 for n above 262143.
    static uint32_t calculateResourcePositionInResourceSheet(int32_t n);

private:
    void writeVarBlocks();
    void writeFixedBlocks();
    void writeProps();
};

} // namespace zk
