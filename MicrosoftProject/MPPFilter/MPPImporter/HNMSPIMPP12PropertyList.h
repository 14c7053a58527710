#pragma once
// The property list of MPP 12 files (MS Project 2007).

#include "MicrosoftProject/MPPFilter/MPPImporter/MPPPropertyListValues.h"

namespace zk {

class HNMSPIMPP12PropertyList final : public MPPPropertyListWithValues {
public:
    // Built on first use, constant afterwards.
    static const HNMSPIMPP12PropertyList& shared();

private:
    HNMSPIMPP12PropertyList();
};

} // namespace zk
