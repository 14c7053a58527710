#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP16PropertyList.h"

namespace zk {

HNMSPIMPP16PropertyList::HNMSPIMPP16PropertyList() : HNMSPIMPP15PropertyList(16) {}

const HNMSPIMPP16PropertyList& HNMSPIMPP16PropertyList::shared()
{
    static const HNMSPIMPP16PropertyList list;
    return list;
}

} // namespace zk
