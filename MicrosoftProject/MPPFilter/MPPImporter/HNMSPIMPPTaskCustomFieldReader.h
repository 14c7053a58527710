#pragma once
// The custom-field reader of one task: the task tables of the version.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPICustomFieldsReader.h"

namespace zk {

class HNMSPIMPPTaskCustomFieldReader : public HNMSPICustomFieldsReader {
public:
    // Throws std::logic_error ("Unexpected Reader class.") unless `reader` is
    // a task reader.
    HNMSPIMPPTaskCustomFieldReader(int32_t uid, HNMSPIMPPDataDirectoryReader* reader);
};

} // namespace zk
