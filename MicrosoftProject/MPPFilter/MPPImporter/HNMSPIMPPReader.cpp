#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"

#include <stdexcept>

namespace zk {

namespace {

// The summary information's code-page property.
constexpr int32_t kCodepageProperty = 1;
constexpr uint16_t kUTF8Codepage = 65001;

Ref<HNMSPIPropsReader> propsReaderOn(SSLStorage& storage, std::u32string_view name)
{
    Ref<SSLStream> stream = storage.childStreamWithName(name);
    return stream ? make<HNMSPIPropsReader>(stream) : nullptr;
}

} // namespace

HNMSPIMPPReader::HNMSPIMPPReader(Ref<SSLStorage> OLE2Root, const HNMSPIMPPPropertyList* MPPPropertyList,
                                 int32_t appVersion)
    : rootStorage_(std::move(OLE2Root)), MPPPropertyList_(MPPPropertyList), appVersion_(appVersion)
{
    if (!rootStorage_)
        throw std::logic_error("Input stuctured storage is not specified for this reader.");
    if (!MPPPropertyList_)
        throw std::logic_error("Property List class is not specified for this reader.");
    version_ = MPPPropertyList_->mppVersion();

    docPropsReader_ = propsReaderOn(*rootStorage_, MPPPropertyList_->ole2PropsName());
    summaryInfoReader_ = propsReaderOn(*rootStorage_, MPPPropertyList_->ole2PSummaryInfoName());
    if (summaryInfoReader_)
        parseEncoding();
    docSummaryInfoReader_ = propsReaderOn(*rootStorage_, MPPPropertyList_->ole2DocSummaryInfoName());

    std::u32string_view dataDirectoryName = MPPPropertyList_->ole2DataDirectoryName();
    if (Ref<SSLStorage> dataDirectory = rootStorage_->childStorageWithName(dataDirectoryName))
        projectReader_ = make<HNMSPIMPPProjectReader>(dataDirectory, SSL::stringWithWCharStr(dataDirectoryName), this);
}

HNMSPIMPPReader::~HNMSPIMPPReader() = default;

void HNMSPIMPPReader::parseEncoding()
{
    uint16_t codepage = 0;
    codepage_ = summaryInfoReader_->readPropertyUShort(&codepage, kCodepageProperty, false) ? codepage : kUTF8Codepage;
}

} // namespace zk
