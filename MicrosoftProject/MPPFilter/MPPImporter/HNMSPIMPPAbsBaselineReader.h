#pragma once
// The values of one object (task, resource or assignment) in one baseline
// (0 to 10), read once when the reader is made. The collection readers keep
// the readers whose hasBaselineData() is true, by UID.

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <map>

namespace zk {

class HNMSPIMPPAbsBaselineReader : public Object {
public:
    HNMSPIMPPAbsBaselineReader(int32_t uid, int32_t baselineNumber) : uid_(uid), baselineNumber_(baselineNumber) {}

    int32_t uid() const { return uid_; }
    int32_t baselineNumber() const { return baselineNumber_; }
    virtual bool hasBaselineData() const = 0;

private:
    int32_t uid_ = -1;
    int32_t baselineNumber_ = 0;
};

// Object UID → its reader of one baseline.
using MPPBaselineReaderMap = std::map<int32_t, Ref<HNMSPIMPPAbsBaselineReader>>;

} // namespace zk
