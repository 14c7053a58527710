#pragma once
// The property list of MPP 14 files saved by MS Project 2010.

#include "MicrosoftProject/MPPFilter/MPPImporter/MPPPropertyListValues.h"

namespace zk {

class HNMSPIMPP14PropertyList final : public MPPPropertyListWithValues {
public:
    // Built on first use, constant afterwards.
    static const HNMSPIMPP14PropertyList& shared();

private:
    HNMSPIMPP14PropertyList();
};

} // namespace zk
