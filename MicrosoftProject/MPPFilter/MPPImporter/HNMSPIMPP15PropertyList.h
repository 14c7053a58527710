#pragma once
// The property list of MPP 14 files saved by the application of version 15
// (MS Project 2013). Also the body of the version-16 list, which differs only
// in its version number. A link item's UID is the integer at its start, as
// in the older versions (the predecessor follows at byte 4).

#include "MicrosoftProject/MPPFilter/MPPImporter/MPPPropertyListValues.h"

namespace zk {

class HNMSPIMPP15PropertyList : public MPPPropertyListWithValues {
public:
    // Built on first use, constant afterwards.
    static const HNMSPIMPP15PropertyList& shared();

protected:
    explicit HNMSPIMPP15PropertyList(int32_t mppVersion);
};

} // namespace zk
