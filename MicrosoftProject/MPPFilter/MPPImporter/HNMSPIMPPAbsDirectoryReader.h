#pragma once
// What every reader of one storage of an MPP file answers: path queries, the
// storage's name and the property list and versions of the file.
// Implemented by HNMSPOLE2DirectoryReader. Stateless; the interfaces of the
// readers derive from it virtually, so that a reader that answers two of them
// holds it once.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQuery.h"

#include <cstdint>
#include <string>

namespace zk {

class HNMSPIMPPPropertyList;

class HNMSPIMPPAbsDirectoryReader : public virtual HNMSPIXQuery {
public:
    ~HNMSPIMPPAbsDirectoryReader() override = default;

    virtual const std::string& name() const = 0;
    virtual const HNMSPIMPPPropertyList* MPPPropertyList() const = 0;
    // The list's mppVersion(): 9, 12, 14, 15 or 16.
    virtual int32_t version() const = 0;
    // The version of the application that saved the file.
    virtual int32_t appVersion() const = 0;
};

} // namespace zk
