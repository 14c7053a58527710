#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"

namespace zk {

HNMSPIMPP14PropertyList::HNMSPIMPP14PropertyList() : MPPPropertyListWithValues(mppOlderPropertyListRecord(14)) {}

const HNMSPIMPP14PropertyList& HNMSPIMPP14PropertyList::shared()
{
    static const HNMSPIMPP14PropertyList list;
    return list;
}

} // namespace zk
