#pragma once
// The LineCap enumeration (the cap styles of drawn lines: butt, round,
// square) as shared case objects, for the script classes of drawing hosts.

#include "Ravlet/API/Enumeration.h"

namespace zk::Ravlet {

RVL_ENUMERATION(LineCap_GeneratedWrapper)

ClassMembers lineCapConstructorMembers();
ClassMembers lineCapMembers();

} // namespace zk::Ravlet
