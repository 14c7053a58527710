#pragma once
// Puts the children of every task and resource of an imported scenario in
// the order in which the plan reader takes them. The reader reads each
// child only where it stands next, so a child out of place (an assignment
// after a constraint, a group's child references before its dates) would
// be lost. Comments travel with the element they precede.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

namespace zk {

void mspOrderScenarioChildren(HNMSPCXMLElement& scenario);

} // namespace zk
