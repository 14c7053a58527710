#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"

#include <stdexcept>

namespace zk {

namespace {

const HNMSPIMPPPropertyList* listOf(HNMSPIMPPProjectReader* parentReader)
{
    if (!parentReader)
        throw std::logic_error("Parent reader is not specified for this reader.");
    return parentReader->MPPPropertyList();
}

MPPDataStreamParams paramsFor(const HNMSPIMPPPropertyList& list, const std::string& name)
{
    MPPDataStreamParams params;
    if (name == "TBkndAssn")
        list.assignmentDataStreamParams(&params);
    else if (name == "TBkndCal")
        list.calendarDataStreamParams(&params);
    else if (name == "TBkndCons")
        list.constraintDataStreamParams(&params);
    else if (name == "TBkndOutlCode")
        list.outlcodeDataStreamParams(&params);
    else if (name == "TBkndRsc")
        list.resourceDataStreamParams(&params);
    else if (name == "TBkndTask")
        list.taskDataStreamParams(&params);
    else
        throw std::logic_error("Unexpected stream name '" + name + "'.");
    return params;
}

} // namespace

HNMSPIMPPDataDirectoryReader::HNMSPIMPPDataDirectoryReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                           HNMSPIMPPProjectReader* parentReader)
    : HNMSPOLE2DirectoryReader(std::move(dataDirectory), std::move(name), listOf(parentReader),
                               parentReader->appVersion()),
      parentReader_(parentReader), params_(paramsFor(*MPPPropertyList(), this->name())),
      baselineNumber_(parentReader->baselineNumber())
{
}

HNMSPIMPPDataDirectoryReader::HNMSPIMPPDataDirectoryReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                           const HNMSPIMPPPropertyList* MPPPropertyList,
                                                           int32_t appVersion)
    : HNMSPOLE2DirectoryReader(std::move(dataDirectory), std::move(name), MPPPropertyList, appVersion),
      params_(paramsFor(*this->MPPPropertyList(), this->name()))
{
}

HNMSPIMPPDataDirectoryReader::HNMSPIMPPDataDirectoryReader(const HNMSPIMPPPropertyList* MPPPropertyList,
                                                           int32_t appVersion)
    : HNMSPOLE2DirectoryReader(nullptr, std::string(), MPPPropertyList, appVersion)
{
}

HNMSPIMPPDataDirectoryReader::~HNMSPIMPPDataDirectoryReader() = default;

void HNMSPIMPPDataDirectoryReader::openDataStreams()
{
    if (opened_ || !directory())
        return;
    opened_ = true;
    SSLStorage& storage = *directory();
    Ref<SSLStream> fixedMeta = storage.childStreamWithName(U"FixedMeta");
    Ref<SSLStream> fixedData = storage.childStreamWithName(U"FixedData");
    Ref<SSLStream> fixed2Meta = storage.childStreamWithName(U"Fixed2Meta");
    Ref<SSLStream> fixed2Data = storage.childStreamWithName(U"Fixed2Data");
    Ref<SSLStream> varMeta = storage.childStreamWithName(U"VarMeta");
    Ref<SSLStream> var2Data = storage.childStreamWithName(U"Var2Data");

    if (params_.hasFixedStream && fixedMeta && fixedData) {
        fixedDataReader_ = make<HNMPPFixedDataReader>(
            fixedMeta, "FixedMeta", params_.fixed.metaStreamItemSize, params_.fixed.metaStreamMagicNumber, nullptr,
            params_.firstFixedIndex, fixedData, "FixedData", params_.fixed.dataStreamMinItemSize,
            params_.fixed.dataStreamMaxItemSize, this);
        fixedDataReader_->open();
        uniqueIDs_ = fixedDataReader_->uniqueIDs().value_or(std::vector<int32_t>());
        hasUniqueIDs_ = true;
    }
    // Item n of the second pair belongs to the object of item n of the first,
    // so the second pair needs the first pair's index map. Its item sizes are
    // not bounded.
    if (params_.hasFixed2Stream && fixed2Meta && fixed2Data && fixedDataReader_) {
        fixed2DataReader_ = make<HNMPPFixedDataReader>(
            fixed2Meta, "Fixed2Meta", params_.fixed2.metaStreamItemSize, params_.fixed2.metaStreamMagicNumber,
            fixedDataReader_->indexMap(), params_.firstFixedIndex, fixed2Data, "Fixed2Data", 0, 0, this);
        fixed2DataReader_->open();
    }
    if (params_.hasVarStream && varMeta && var2Data) {
        varDataReader_ = make<HNMPPVarDataReader>(varMeta, "VarMeta", params_.var.metaStreamItemSize,
                                                  params_.var.metaStreamMagicNumber, var2Data, "Var2Data", this);
        varDataReader_->open();
    }
}

std::optional<std::vector<int32_t>> HNMSPIMPPDataDirectoryReader::uniqueIDs() const
{
    if (!hasUniqueIDs_)
        return std::nullopt;
    return uniqueIDs_;
}

bool HNMSPIMPPDataDirectoryReader::isValidUID(int32_t uid) const
{
    return fixedDataReader_ && fixedDataReader_->dataItemInfo(nullptr, uid);
}

int64_t HNMSPIMPPDataDirectoryReader::objectIDforUniqueID(int32_t uid) const
{
    return fixedDataReader_ ? fixedDataReader_->objectIDforUniqueID(uid) : -1;
}

const MPPBaselineReaderMap* HNMSPIMPPDataDirectoryReader::readersForBaseline(int64_t) const { return nullptr; }

int32_t HNMSPIMPPDataDirectoryReader::objectUIDFromStream(SSLStream*, int32_t, int32_t, int32_t, int32_t*, bool*,
                                                          HNMPPDataReader*)
{
    return -1;
}

} // namespace zk
