#pragma once
// Writes the task storage "TBkndTask": the project record as the project
// summary task (ID 0) and the tasks with IDs 1..n, each ID also its unique
// ID. preprocessProject folds a single top task into the project record,
// moves every task's first baseline to baseline0 and renumbers the tasks.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

#include <cstdint>
#include <vector>

namespace zk {

class HNMPPTask;
class HNMPPFixedData;
class HNMPPVar2Data;

class HNMPP15TaskWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;

    static void preprocessProject(HNMPPProject& project);
    bool writeDataForProject(HNMPPProject& project) override;

    // Var data type of custom text field k (1..30); throws outside.
    static uint16_t getTextFieldTypeForIndex(size_t k);

private:
    void writeVar2Data(HNMPPVar2Data& data);
    void writeVarMeta(const HNMPPVar2Data& data);
    void writeFixedData(HNMPPFixedData& data);
    void writeFixedMeta(const HNMPPFixedData& data);
    void writeFixed2Data(HNMPPFixedData& data);
    void writeFixed2Meta(const HNMPPFixedData& data);
    void writeProps();

    std::vector<std::vector<uint16_t>> elementTypes_; // per record, in writing order
};

} // namespace zk
