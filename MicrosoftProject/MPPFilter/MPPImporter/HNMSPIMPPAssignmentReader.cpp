#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentBaselineReader.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cmath>
#include <stdexcept>

namespace zk {

namespace {

// Fixed data offsets (offset table).
constexpr int32_t kFinishKey = 1;
constexpr int32_t kResourceUIDKey = 3;
constexpr int32_t kStartKey = 4;
constexpr int32_t kTaskUIDKey = 5;
constexpr int32_t kUnitsKey = 7;
constexpr int32_t kWorkKey = 8;
constexpr int32_t kActualWorkKey = 9;
constexpr int32_t kRemainingWorkKey = 10;
constexpr int32_t kCostKey = 11;
// Var data property of the timephased work (ID table).
constexpr int32_t kTimephasedKey = 2;

// Advances over the standard working week; a date that cannot be advanced
// stays where it is.
SystemDate advanced(SystemDate date, double seconds, bool allowEdgeTime)
{
    return HNMSPEScheduleCalendar::standardCalendar().date(date, seconds, true, allowEdgeTime).value_or(date);
}

} // namespace

HNMSPIMPPAssignmentReader::HNMSPIMPPAssignmentReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                     HNMSPIMPPProjectReader* parentReader)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), parentReader)
{
    openDataStreams();
    setUp(parentReader ? parentReader->baselineNumber() : -1, {});
}

HNMSPIMPPAssignmentReader::HNMSPIMPPAssignmentReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                     const HNMSPIMPPPropertyList* MPPPropertyList,
                                                     int32_t appVersion, BaselineReaderFactory baselineReaderFactory)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), MPPPropertyList, appVersion)
{
    openDataStreams();
    setUp(-1, baselineReaderFactory);
}

void HNMSPIMPPAssignmentReader::setUp(int32_t baselineNumber, const BaselineReaderFactory& factory)
{
    baselineNumber_ = baselineNumber;
    readTimephasedData();
    makeBaselineReaders(factory);
}

std::vector<MPPTimephasedWork> HNMSPIMPPAssignmentReader::timephasedWork(const std::vector<uint8_t>& block,
                                                                         int32_t uid, SystemDate start)
{
    std::vector<MPPTimephasedWork> pieces;
    const int64_t s = int64_t(block.size());
    int16_t n = memReadShort(block, 0).value_or(0);
    double previous = 0;
    for (int32_t k = 0; k < n && 68 + 28 * int64_t(k) <= s; ++k) {
        // Offsets in 80ths of a minute of working time from the start.
        double offset = double(*memReadInt(block, 40 + 28 * k)) * 60 / 80;
        SystemDate pieceStart = offset >= 0 ? advanced(start, offset, false) : start;
        double cumulative = *memReadDouble(block, 44 + 28 * k);
        double work = cumulative - previous;
        if (work > 0 && std::isfinite(work)) {
            double seconds = work * 60 / 1000;
            pieces.push_back({uid, pieceStart, advanced(pieceStart, seconds, true), seconds});
        }
        previous = cumulative;
    }
    return pieces;
}

void HNMSPIMPPAssignmentReader::readTimephasedData()
{
    int32_t property = 0;
    HNMPPVarDataReader* var = varDataReader();
    if (!var || !MPPPropertyList()->propertyID(&property, kTimephasedKey))
        return;
    for (int32_t uid : uniqueIDs().value_or(std::vector<int32_t>{})) {
        int32_t size = 0;
        if (!var->hasDataForObjectUID(uid, property) || !var->getDataSize(&size, uid, property) || size < 1)
            continue;
        std::vector<uint8_t> block(static_cast<size_t>(size));
        if (!var->readDataByteArray(block.data(), uint32_t(size), uid, property, 0))
            continue;
        SystemDate start;
        if (!assignmentStart(&start, uid))
            continue;
        std::vector<MPPTimephasedWork> pieces = timephasedWork(block, uid, start);
        if (!pieces.empty())
            assignmentTimephasedDataMap_[uid] = std::move(pieces);
    }
}

void HNMSPIMPPAssignmentReader::makeBaselineReaders(const BaselineReaderFactory& factory)
{
    const std::vector<int32_t> uids = uniqueIDs().value_or(std::vector<int32_t>{});
    for (int32_t i = 0; i < kBaselineCount; ++i) {
        MPPBaselineReaderMap readers;
        for (int32_t uid : uids) {
            Ref<HNMSPIMPPAbsBaselineReader> reader =
                factory ? factory(uid, i, this) : make<HNMSPISingleAssignmentBaselineReader>(uid, i, this);
            if (reader && reader->hasBaselineData())
                readers[uid] = reader;
        }
        if (readers.empty()) {
            logInfo("        No baseline " + std::to_string(i));
            continue;
        }
        baselineReaders_[size_t(i)] = std::move(readers);
        logInfo("        Found Baseline(" + std::to_string(i) + ") data");
    }
}

const MPPBaselineReaderMap* HNMSPIMPPAssignmentReader::readersForBaseline(int64_t baselineNumber) const
{
    if (baselineNumber > 10)
        throw std::logic_error("Invalid baseline number: " + std::to_string(baselineNumber));
    if (baselineNumber < 0 || !baselineReaders_[size_t(baselineNumber)])
        return nullptr;
    return &*baselineReaders_[size_t(baselineNumber)];
}

void HNMSPIMPPAssignmentReader::indexByTaskAndResource()
{
    indexed_ = true;
    for (int32_t uid : uniqueIDs().value_or(std::vector<int32_t>{})) {
        if (!isValidUID(uid))
            continue;
        int32_t owner = -1;
        if (assignmentTaskUID(&owner, uid))
            uidsByTask_[owner].push_back(uid);
        if (assignmentResourceUID(&owner, uid))
            uidsByResource_[owner].push_back(uid);
    }
}

const std::vector<int32_t>& HNMSPIMPPAssignmentReader::indexed(const std::map<int32_t, std::vector<int32_t>>& index,
                                                                int32_t owner)
{
    static const std::vector<int32_t> none;
    if (!indexed_)
        indexByTaskAndResource();
    auto found = index.find(owner);
    return found == index.end() ? none : found->second;
}

const std::vector<int32_t>& HNMSPIMPPAssignmentReader::assignmentUIDsOfTask(int32_t taskUID)
{
    return indexed(uidsByTask_, taskUID);
}

const std::vector<int32_t>& HNMSPIMPPAssignmentReader::assignmentUIDsOfResource(int32_t resourceUID)
{
    return indexed(uidsByResource_, resourceUID);
}

bool HNMSPIMPPAssignmentReader::readInt(int32_t* value, int32_t uid, int32_t key, std::optional<Error>* error)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, key) ||
        !fixedDataReader()->readDataInt(value, uid, offset)) {
        if (error)
            *error = fixedDataReader() ? fixedDataReader()->error() : std::nullopt;
        return false;
    }
    return true;
}

bool HNMSPIMPPAssignmentReader::readDouble(double* value, int32_t uid, int32_t key, std::optional<Error>* error)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, key) ||
        !fixedDataReader()->readDataDouble(value, uid, offset)) {
        if (error)
            *error = fixedDataReader() ? fixedDataReader()->error() : std::nullopt;
        return false;
    }
    return true;
}

bool HNMSPIMPPAssignmentReader::readTimestamp(SystemDate* value, int32_t uid, int32_t key,
                                              std::optional<Error>* error)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, key) ||
        !fixedDataReader()->readDataTimestamp(value, uid, offset)) {
        if (error)
            *error = fixedDataReader() ? fixedDataReader()->error() : std::nullopt;
        return false;
    }
    return true;
}

bool HNMSPIMPPAssignmentReader::assignmentUID(int32_t* value, int32_t uid, std::optional<Error>*)
{
    if (value)
        *value = uid;
    return true;
}

bool HNMSPIMPPAssignmentReader::assignmentTaskUID(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    return readInt(value, uid, kTaskUIDKey, error);
}

bool HNMSPIMPPAssignmentReader::assignmentResourceUID(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    return readInt(value, uid, kResourceUIDKey, error);
}

bool HNMSPIMPPAssignmentReader::assignmentStart(SystemDate* value, int32_t uid, std::optional<Error>* error)
{
    return readTimestamp(value, uid, kStartKey, error);
}

bool HNMSPIMPPAssignmentReader::assignmentFinish(SystemDate* value, int32_t uid, std::optional<Error>* error)
{
    return readTimestamp(value, uid, kFinishKey, error);
}

bool HNMSPIMPPAssignmentReader::assignmentUnits(double* value, int32_t uid, std::optional<Error>* error)
{
    double stored = 0;
    if (!readDouble(&stored, uid, kUnitsKey, error))
        return false;
    *value = stored / 100;
    return true;
}

bool HNMSPIMPPAssignmentReader::assignmentWork(double* value, int32_t uid, std::optional<Error>* error)
{
    double stored = 0;
    if (!readDouble(&stored, uid, kWorkKey, error))
        return false;
    *value = stored * 0.06;
    return true;
}

bool HNMSPIMPPAssignmentReader::assignmentActualWork(double* value, int32_t uid, std::optional<Error>* error)
{
    double stored = 0;
    if (!readDouble(&stored, uid, kActualWorkKey, error))
        return false;
    *value = stored * 0.06;
    return true;
}

bool HNMSPIMPPAssignmentReader::assignmentRemainingWork(double* value, int32_t uid, std::optional<Error>* error)
{
    double stored = 0;
    if (!readDouble(&stored, uid, kRemainingWorkKey, error))
        return false;
    *value = stored * 0.06;
    return true;
}

bool HNMSPIMPPAssignmentReader::assignmentCost(double* value, int32_t uid, std::optional<Error>* error)
{
    double stored = 0;
    if (!readDouble(&stored, uid, kCostKey, error))
        return false;
    *value = stored / 100;
    return true;
}

int32_t HNMSPIMPPAssignmentReader::objectUIDFromStream(SSLStream* stream, int32_t metaFirstField,
                                                       int32_t dataItemOffset, int32_t dataItemSize, int32_t*,
                                                       bool*, HNMPPDataReader* caller)
{
    return MPPPropertyList()->assignmentUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize, caller);
}

} // namespace zk
