#include "Calc/VCTimeSpan.h"

namespace zk {

VCTimeSpan::VCTimeSpan(double seconds, VCDateComponents components)
    : seconds_(seconds), components_(components)
{
}

} // namespace zk
