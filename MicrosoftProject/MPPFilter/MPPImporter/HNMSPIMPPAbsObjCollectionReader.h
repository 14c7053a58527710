#pragma once
// What a reader of one object storage ("TBkndTask", "TBkndRsc", ...)
// answers about the objects it holds. Implemented by
// HNMSPIMPPDataDirectoryReader; the object readers narrow some answers.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsBaselineReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsDirectoryReader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zk {

class HNMSPIMPPAbsObjCollectionReader : public virtual HNMSPIMPPAbsDirectoryReader {
public:
    // The UIDs of the objects in the reader's order; none without fixed data.
    virtual std::optional<std::vector<int32_t>> uniqueIDs() const = 0;
    // True when the storage holds an object of that UID.
    virtual bool isValidUID(int32_t uid) const = 0;
    // The object ID recorded for the UID, −1 when none.
    virtual int64_t objectIDforUniqueID(int32_t uid) const = 0;
    // The readers of one baseline (0 to 10) by UID, or null.
    virtual const MPPBaselineReaderMap* readersForBaseline(int64_t baselineNumber) const = 0;
};

} // namespace zk
