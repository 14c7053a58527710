#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"

namespace zk {

HNMSPIMPP12PropertyList::HNMSPIMPP12PropertyList() : MPPPropertyListWithValues(mppOlderPropertyListRecord(12)) {}

const HNMSPIMPP12PropertyList& HNMSPIMPP12PropertyList::shared()
{
    static const HNMSPIMPP12PropertyList list;
    return list;
}

} // namespace zk
