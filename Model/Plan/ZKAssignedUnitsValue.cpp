#include "Model/Plan/ZKAssignedUnitsValue.h"

namespace zk {

int ZKAssignedUnitsValue::compare(const ZKAssignedUnitsValue& other) const
{
    if (units_ < other.units_)
        return -1;
    return units_ > other.units_ ? 1 : 0;
}

bool ZKAssignedUnitsValue::isEqual(const ZKAssignedUnitsValue& other) const
{
    return units_ == other.units_ && asPercentage_ == other.asPercentage_ && total_ == other.total_;
}

} // namespace zk
