#pragma once
// The property list of MPP 9 files (MS Project 2000 to 2003).

#include "MicrosoftProject/MPPFilter/MPPImporter/MPPPropertyListValues.h"

namespace zk {

class HNMSPIMPP9PropertyList final : public MPPPropertyListWithValues {
public:
    // Built on first use, constant afterwards.
    static const HNMSPIMPP9PropertyList& shared();

    // Version 9 skips only the meta first fields 2 and 6, spares items of
    // exactly 8 bytes from the size test and always reads the UID first.
    int32_t taskUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset, int32_t dataItemSize,
                              int32_t appVersion, int32_t* objectID, bool* isNull,
                              HNMPPDataReader* caller) const override;

private:
    HNMSPIMPP9PropertyList();
};

} // namespace zk
