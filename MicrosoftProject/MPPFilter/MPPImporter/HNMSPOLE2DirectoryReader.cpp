#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPOLE2DirectoryReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPPropertyList.h"

#include <stdexcept>

namespace zk {

HNMSPOLE2DirectoryReader::HNMSPOLE2DirectoryReader(Ref<SSLStorage> directory, std::string name,
                                                   const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion)
    : directory_(std::move(directory)), name_(std::move(name)), MPPPropertyList_(MPPPropertyList),
      appVersion_(appVersion)
{
    if (!MPPPropertyList_)
        throw std::logic_error("Property List class is not specified for this reader.");
}

HNMSPOLE2DirectoryReader::~HNMSPOLE2DirectoryReader() = default;

int32_t HNMSPOLE2DirectoryReader::version() const { return MPPPropertyList_->mppVersion(); }

} // namespace zk
