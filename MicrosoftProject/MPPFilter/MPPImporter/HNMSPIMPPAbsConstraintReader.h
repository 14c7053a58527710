#pragma once
// The operation of a reader of an MPP file's dependencies ("TBkndCons"): the
// predecessor links of every task. Implemented by HNMSPIMPPConstraintReader.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsObjCollectionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

// Successor task UID → its links.
using MPPPredecessorLinkMap = std::map<int32_t, std::vector<Ref<HNMSPISinglePredecessorLinkReader>>>;

class HNMSPIMPPAbsConstraintReader : public virtual HNMSPIMPPAbsObjCollectionReader {
public:
    virtual const MPPPredecessorLinkMap& taskPredcessorMap() const = 0;
};

} // namespace zk
