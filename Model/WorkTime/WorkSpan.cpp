#include "Model/WorkTime/WorkSpan.h"

namespace zk {

std::string WorkSpan::debugDescription() const
{
    return startTime_.debugDescription() + " - " + endTime_.debugDescription() + " = " +
           std::to_string(efficiency_.units()) + "%";
}

} // namespace zk
