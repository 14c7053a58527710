#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"

#include <stdexcept>

namespace zk {

HNMSPIMPPReader::HNMSPIMPPReader(Ref<SSLStorage> OLE2Root, const HNMSPIMPPPropertyList* MPPPropertyList,
                                 int32_t appVersion)
    : rootStorage_(std::move(OLE2Root)), MPPPropertyList_(MPPPropertyList), appVersion_(appVersion)
{
    if (!rootStorage_)
        throw std::logic_error("Input stuctured storage is not specified for this reader.");
    if (!MPPPropertyList_)
        throw std::logic_error("Property List class is not specified for this reader.");
    version_ = MPPPropertyList_->mppVersion();
}

} // namespace zk
