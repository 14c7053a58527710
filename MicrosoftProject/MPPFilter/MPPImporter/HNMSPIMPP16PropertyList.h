#pragma once
// The property list of MPP 14 files saved by the application of version 16
// (MS Project 2016 and later): the version-15 list under version 16.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP15PropertyList.h"

namespace zk {

class HNMSPIMPP16PropertyList final : public HNMSPIMPP15PropertyList {
public:
    // Built on first use, constant afterwards.
    static const HNMSPIMPP16PropertyList& shared();

private:
    HNMSPIMPP16PropertyList();
};

} // namespace zk
