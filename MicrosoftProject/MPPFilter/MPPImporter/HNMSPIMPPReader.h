#pragma once
// The reader of one MPP file in one format version: the root storage of the
// file and the property list of its version, with the version of the
// application that saved it. The readers of the file's streams and storages
// are built on it.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPPropertyList.h"

#include <cstdint>

namespace zk {

class HNMSPIMPPReader : public Object {
public:
    // Throws std::logic_error when the storage or the list is missing.
    HNMSPIMPPReader(Ref<SSLStorage> OLE2Root, const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);

    const Ref<SSLStorage>& rootStorage() const { return rootStorage_; }
    const HNMSPIMPPPropertyList* MPPPropertyList() const { return MPPPropertyList_; }
    // The list's mppVersion(): 9, 12, 14, 15 or 16.
    int32_t version() const { return version_; }
    // The version of the application that saved the file.
    int32_t appVersion() const { return appVersion_; }

private:
    Ref<SSLStorage> rootStorage_;
    const HNMSPIMPPPropertyList* MPPPropertyList_ = nullptr;
    int32_t version_ = 0;
    int32_t appVersion_ = 0;
};

} // namespace zk
