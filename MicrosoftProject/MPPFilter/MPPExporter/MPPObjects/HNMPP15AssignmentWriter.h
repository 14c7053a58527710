#pragma once
// Writes the assignment storage "TBkndAssn": one record per assignment with
// its work, costs, baselines and, for a split task, its work phases.
// preprocessProject drops assignments without a task, numbers the rest 1..n
// and derives their work and costs from the task and the resource.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

#include <cstdint>

namespace zk {

struct HNMPPAssignment;
class HNMPPData;

class HNMPP15AssignmentWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;

    static void preprocessProject(HNMPPProject& project);
    bool writeDataForProject(HNMPPProject& project) override;

    // Element 49: the planned work and its phases.
    void writePlannedWorkForAssignment(HNMPPData& data, const HNMPPAssignment& assignment) const;

private:
    void writeVarBlocks();
    void writeFixedBlocks();
};

} // namespace zk
