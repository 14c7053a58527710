#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPPropertyList.h"

#include <stdexcept>

namespace zk {

HNMSPIMPPDataDirectoryReader::HNMSPIMPPDataDirectoryReader(const HNMSPIMPPPropertyList* MPPPropertyList,
                                                           int32_t appVersion)
    : MPPPropertyList_(MPPPropertyList), appVersion_(appVersion)
{
    if (!MPPPropertyList_)
        throw std::logic_error("Property List class is not specified for this reader.");
}

int32_t HNMSPIMPPDataDirectoryReader::version() const { return MPPPropertyList_->mppVersion(); }

int32_t HNMSPIMPPDataDirectoryReader::objectUIDFromStream(SSLStream*, int32_t, int32_t, int32_t, int32_t*, bool*,
                                                          HNMPPDataReader*)
{
    return -1;
}

} // namespace zk
