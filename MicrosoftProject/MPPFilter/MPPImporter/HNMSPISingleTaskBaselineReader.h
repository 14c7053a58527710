#pragma once
// One task's values in one baseline (0 to 10), read when the reader is made:
// cost and work (doubles as stored: hundredths, thousandths of a minute),
// duration (tenths of a minute) and the start and finish dates. Each value
// has a flag that tells whether it was read.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsBaselineReader.h"
#include "Platform/Foundation/SystemDate.h"

#include <string>

namespace zk {

class HNMPPVarDataReader;
class HNMSPIMPPDataDirectoryReader;
class HNMSPIMPPPropertyList;

class HNMSPISingleTaskBaselineReader : public HNMSPIMPPAbsBaselineReader {
public:
    // `reader` is the task collection reader. Throws std::logic_error for a
    // baseline number outside 0 to 10.
    HNMSPISingleTaskBaselineReader(int32_t taskUID, int32_t baselineNumber, HNMSPIMPPDataDirectoryReader* reader);

    // A start, a finish or a non-zero duration was read.
    bool hasBaselineData() const override;

    bool hasCost() const { return hasCost_; }
    double taskCost() const { return taskCost_; }
    bool hasDuration() const { return hasDuration_; }
    int32_t taskDuration() const { return taskDuration_; }
    bool hasFinish() const { return hasFinish_; }
    SystemDate taskFinish() const { return taskFinish_; }
    bool hasStart() const { return hasStart_; }
    SystemDate taskStart() const { return taskStart_; }
    bool hasWork() const { return hasWork_; }
    double taskWork() const { return taskWork_; }

    std::string description() const;

private:
    // Baseline 1 to 10 of format 9, from the task's packed block.
    void readPackedBaseline(HNMPPVarDataReader& var, int32_t taskUID, int32_t baselineNumber);

    const HNMSPIMPPPropertyList* MPPPropertyList_ = nullptr;
    bool hasCost_ = false;
    double taskCost_ = 0;
    bool hasDuration_ = false;
    int32_t taskDuration_ = 0;
    bool hasFinish_ = false;
    SystemDate taskFinish_;
    bool hasStart_ = false;
    SystemDate taskStart_;
    bool hasWork_ = false;
    double taskWork_ = 0;
};

} // namespace zk
