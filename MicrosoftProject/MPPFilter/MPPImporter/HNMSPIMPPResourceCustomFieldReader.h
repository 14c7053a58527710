#pragma once
// The custom-field reader of one resource: the resource tables of the
// version.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPICustomFieldsReader.h"

namespace zk {

class HNMSPIMPPResourceCustomFieldReader : public HNMSPICustomFieldsReader {
public:
    // Throws std::logic_error ("Unexpected Reader class.") unless `reader` is
    // the reader of the resource storage ("TBkndRsc").
    HNMSPIMPPResourceCustomFieldReader(int32_t uid, HNMSPIMPPDataDirectoryReader* reader);
};

} // namespace zk
