#pragma once
// One resource's cost and work in one baseline (0 to 10), read when the
// reader is made (doubles as stored: hundredths, thousandths of a minute).

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsBaselineReader.h"

#include <string>

namespace zk {

class HNMSPIMPPDataDirectoryReader;
class HNMSPIMPPPropertyList;

class HNMSPISingleResourceBaselineReader : public HNMSPIMPPAbsBaselineReader {
public:
    // `reader` is the resource collection reader. Throws std::logic_error for
    // a baseline number outside 0 to 10.
    HNMSPISingleResourceBaselineReader(int32_t resourceUID, int32_t baselineNumber,
                                       HNMSPIMPPDataDirectoryReader* reader);

    // The baseline is marked as set and its cost or work was read.
    bool hasBaselineData() const override { return isSet_ && (hasCost_ || hasWork_); }

    bool isSet() const { return isSet_; }
    bool hasCost() const { return hasCost_; }
    double resourceCost() const { return resourceCost_; }
    bool hasWork() const { return hasWork_; }
    double resourceWork() const { return resourceWork_; }

    std::string description() const;

private:
    const HNMSPIMPPPropertyList* MPPPropertyList_ = nullptr;
    bool isSet_ = false;
    bool hasCost_ = false;
    double resourceCost_ = 0;
    bool hasWork_ = false;
    double resourceWork_ = 0;
};

} // namespace zk
