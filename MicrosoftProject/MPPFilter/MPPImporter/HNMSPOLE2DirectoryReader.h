#pragma once
// The common part of the readers of one storage of an MPP file: the project
// reader (on "   114") and the object readers (on "TBkndTask", "TBkndRsc",
// ...). Each keeps its storage, the storage's name, and the property list and
// versions of the file, which it takes from the reader that made it.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQResponder.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsDirectoryReader.h"

#include <cstdint>
#include <string>

namespace zk {

class HNMSPIMPPPropertyList;

class HNMSPOLE2DirectoryReader : public HNMSPIXQResponder, public virtual HNMSPIMPPAbsDirectoryReader {
public:
    // Throws std::logic_error when the list is missing. `directory` may be
    // null for a reader that has no storage (it then opens nothing).
    HNMSPOLE2DirectoryReader(Ref<SSLStorage> directory, std::string name, const HNMSPIMPPPropertyList* MPPPropertyList,
                             int32_t appVersion);
    ~HNMSPOLE2DirectoryReader() override;

    const Ref<SSLStorage>& directory() const { return directory_; }
    const std::string& name() const override { return name_; }
    const HNMSPIMPPPropertyList* MPPPropertyList() const override { return MPPPropertyList_; }
    // The list's mppVersion(): 9, 12, 14, 15 or 16.
    int32_t version() const override;
    // The version of the application that saved the file.
    int32_t appVersion() const override { return appVersion_; }

private:
    Ref<SSLStorage> directory_;
    std::string name_;
    const HNMSPIMPPPropertyList* MPPPropertyList_ = nullptr;
    int32_t appVersion_ = 0;
};

} // namespace zk
