#pragma once
// One predecessor link of a task, as the constraint reader read it: the
// successor and predecessor task UIDs, the link type (0 finish-to-finish,
// 1 finish-to-start, 2 start-to-finish, 3 start-to-start), the lag (tenths
// of a minute, or hundredths of a percent for lag formats 19 and 20) and the
// lag format (the duration-unit code of the lag). Answers "LagFormat",
// "LinkLag", "PredecessorUID" and "Type" as integers.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISimpleObjectReaderBase.h"

#include <cstdint>
#include <memory>

namespace zk {

class HNMSPIMPPConstraintReader;

class HNMSPISinglePredecessorLinkReader : public HNMSPISimpleObjectReaderBase {
public:
    HNMSPISinglePredecessorLinkReader(int32_t taskUID, int32_t preTaskUID, int16_t relType, int32_t lag,
                                      int16_t lagFormat, HNMSPIMPPConstraintReader* constraintReader);

    int32_t taskUID() const { return taskUID_; }
    int32_t preTaskUID() const { return preTaskUID_; }
    int16_t relType() const { return relType_; }
    int32_t lag() const { return lag_; }
    int16_t lagFormat() const { return lagFormat_; }
    bool isPercentage() const { return false; }
    HNMSPIMPPConstraintReader* constraintReader() const { return constraintReader_; }

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    int32_t taskUID_;
    int32_t preTaskUID_;
    int16_t relType_;
    int32_t lag_;
    int16_t lagFormat_;
    HNMSPIMPPConstraintReader* constraintReader_;
};

} // namespace zk
