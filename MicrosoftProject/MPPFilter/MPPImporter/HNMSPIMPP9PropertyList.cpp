#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"

#include <stdexcept>

namespace zk {

HNMSPIMPP9PropertyList::HNMSPIMPP9PropertyList() : MPPPropertyListWithValues(mppOlderPropertyListRecord(9)) {}

const HNMSPIMPP9PropertyList& HNMSPIMPP9PropertyList::shared()
{
    static const HNMSPIMPP9PropertyList list;
    return list;
}

int32_t HNMSPIMPP9PropertyList::taskUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                                  int32_t dataItemSize, int32_t appVersion, int32_t* objectID,
                                                  bool* isNull, HNMPPDataReader* caller) const
{
    static constexpr const char* domain = "MSPIMPP9PropertyList.taskUIDFromStream";
    bool nullTask = (metaFirstField & 0xFFFF) == 4;
    if (isNull)
        *isNull = nullTask;
    if (!seekStream(stream, dataItemOffset, domain, caller))
        return -1;
    if (nullTask) {
        if (dataItemSize < 4)
            throw std::logic_error("Not enough data to read task UID.");
    } else {
        if (metaFirstField == 2 || metaFirstField == 6)
            return -1;
        int32_t minimum = appVersion == 9 ? taskFixedDataMinItemSize() : taskMinExpectedSizeForAppVersion(appVersion);
        // An item of exactly 8 bytes is always read.
        if (dataItemSize < minimum && dataItemSize != 8)
            return -1;
    }
    int32_t uidAndID[2] = {0, 0};
    if (!readStreamInts(stream, uidAndID, 2, domain, caller))
        return -1;
    if (objectID)
        *objectID = uidAndID[1];
    return uidAndID[0];
}

} // namespace zk
