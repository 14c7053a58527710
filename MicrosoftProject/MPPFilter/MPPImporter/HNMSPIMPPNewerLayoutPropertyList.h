#pragma once
// The property list of MPP 9 and MPP 12 files that MS Project 2010 saved
// with the record layouts of format 14 (fixed items of format 14 inside the
// older format's folders). The class factory chooses it by what the task
// items hold: items of the format-14 size, too short for the older format.

#include "MicrosoftProject/MPPFilter/MPPImporter/MPPPropertyListValues.h"

namespace zk {

class SSLStorage;

class HNMSPIMPPNewerLayoutPropertyList final : public MPPPropertyListWithValues {
public:
    // The list of format 9 or 12; built on first use, constant afterwards.
    static const HNMSPIMPPNewerLayoutPropertyList& shared(int32_t format);

    // Whether the task items of the file whose root storage is given, in the
    // format of `list` (9 or 12), have the format-14 size rather than their
    // format's own: every task item of the task storage shorter than the
    // format's smallest item and at least one as long as format 14's.
    static bool fileUsesNewerLayouts(SSLStorage& root, const HNMSPIMPPPropertyList& list);

private:
    explicit HNMSPIMPPNewerLayoutPropertyList(int32_t format);
};

} // namespace zk
