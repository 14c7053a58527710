#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP15PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP16PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskCustomFieldReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskBaselineReader.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace zk {

namespace {

enum : int32_t {
    kTotalCost = 104, kActualCost = 105, kRemainingCost = 106, kActualWork = 107, kRemainingWork = 108,
    kBaselinePresent0 = 178, kConstraintDate = 189, kConstraintType = 190, kDuration = 192, kTaskDurationUnits = 193,
    kPinnedDuration = 194, kEarlyFinish = 195, kEarlyStart = 196, kStart = 197, kFinish = 198, kLateStart = 199,
    kLateFinish = 200, kActualStart = 203, kActualFinish = 204, kScheduledStart = 205, kScheduledFinish = 206,
    kEffortDriven = 207, kHammockMarker = 208, kHammockSecondMarker = 209, kMilestone = 210, kEstimated = 211,
    kExpanded = 212, kPinnedFinish = 213, kFixedCost = 214, kFixedCostAccrual = 215, kFlag0 = 216, kTaskID = 238,
    kManual = 239, kName = 240, kNotes = 241, kLinkData = 242, kOutlineLevel = 244, kParentUID = 245,
    kPercentComplete = 246, kPercentWorkComplete = 247, kPreLeveledFinish = 248, kPreLeveledStart = 249,
    kPriority = 250, kPinnedStart = 251, kTaskType = 252, kWork = 254,
};

constexpr int64_t kTaskMicrosecondsPerTenthMinute = 6000000;

double costFromStored(double stored) { return stored / 100.0; }
// Stored work is in 1/60000 hour.
int64_t workFromStored(double stored) { return int64_t(stored * 3600000000.0 / 60000.0); }
int64_t durationFromStored(int32_t tenths) { return int64_t(tenths) * kTaskMicrosecondsPerTenthMinute; }

// The lists of the applications 15 and 16, whose FixedMeta and Fixed2Meta
// items keep their flags in other bits than the older layouts.
bool isFormat14OfNewerApplications(const HNMSPIMPPPropertyList* list)
{
    return typeid(*list) == typeid(HNMSPIMPP15PropertyList) || typeid(*list) == typeid(HNMSPIMPP16PropertyList);
}

void storeError(Error* error, const HNMPPDataReader* reader)
{
    if (error)
        *error = reader && reader->error() ? *reader->error() : Error();
}

} // namespace

HNMSPIMPPTaskReader::HNMSPIMPPTaskReader(Ref<SSLStorage> dataDirectory, std::string name,
                                         HNMSPIMPPProjectReader* parentReader)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), parentReader)
{
    build();
}

HNMSPIMPPTaskReader::HNMSPIMPPTaskReader(Ref<SSLStorage> dataDirectory, std::string name,
                                         const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), MPPPropertyList, appVersion)
{
    build();
}

HNMSPIMPPTaskReader::~HNMSPIMPPTaskReader() = default;

void HNMSPIMPPTaskReader::build()
{
    openDataStreams();
    sortUniqueIDs();
    MPPPropertyList()->taskFlagMask(flagMask_.data());
    readBaselines();
    buildParentTaskMap();
}

int32_t HNMSPIMPPTaskReader::objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                                 int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                                 HNMPPDataReader* caller)
{
    return MPPPropertyList()->taskUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize, appVersion(),
                                                objectID, isNull, caller);
}

bool HNMSPIMPPTaskReader::isValidUID(int32_t uid) const
{
    MPPFixedDataItemInfo info;
    if (!fixedDataReader() || !fixedDataReader()->dataItemInfo(&info, uid))
        return false;
    int32_t minimum = HNMSPIMPPPropertyList::taskMinExpectedSizeForAppVersion(appVersion());
    if (minimum == 0)
        minimum = MPPPropertyList()->taskMinExpectedSize();
    return info.dataSize >= minimum;
}

void HNMSPIMPPTaskReader::sortUniqueIDs()
{
    std::vector<int32_t>& uids = mutableUniqueIDs();
    // Read every ID once; a task whose ID cannot be read sorts as equal to
    // every other, which a strict weak order cannot express, so such tasks
    // keep their place relative to each other and sort first.
    std::map<int32_t, std::optional<int32_t>> ids;
    for (int32_t uid : uids) {
        int32_t id = 0;
        if (taskID(&id, uid, nullptr))
            ids[uid] = id;
        else {
            ids[uid] = std::nullopt;
            logError("TASK SORT ERROR: task1UID=" + std::to_string(uid) + " task2UID=" + std::to_string(uid));
        }
    }
    std::stable_sort(uids.begin(), uids.end(), [&](int32_t a, int32_t b) {
        const std::optional<int32_t>& ia = ids[a];
        const std::optional<int32_t>& ib = ids[b];
        if (!ia || !ib)
            return !ia && ib;
        return *ia < *ib;
    });
}

void HNMSPIMPPTaskReader::readBaselines()
{
    logInfo("      Reading task baselines......");
    std::vector<int32_t> uids = uniqueIDs().value_or(std::vector<int32_t>());
    // A baseline is there when some task holds a value of it. The project
    // summary task's own mark is not asked: it is clear when the values were
    // entered in the baseline fields rather than saved from the plan, and
    // formats 9 and 12 keep no such mark.
    for (int32_t i = 0; i < kBaselineCount; ++i) {
        MPPBaselineReaderMap readers;
        for (int32_t uid : uids) {
            if (!isValidUID(uid))
                continue;
            Ref<HNMSPISingleTaskBaselineReader> reader = make<HNMSPISingleTaskBaselineReader>(uid, i, this);
            if (reader->hasBaselineData())
                readers[uid] = reader;
        }
        if (readers.empty())
            logInfo("        No baseline " + std::to_string(i));
        else
            baselineReaders_[size_t(i)] = std::move(readers);
    }
}

void HNMSPIMPPTaskReader::buildParentTaskMap()
{
    logInfo("    Building parent task map......");
    std::vector<int32_t> uids = uniqueIDs().value_or(std::vector<int32_t>());
    if (MPPPropertyList()->mppVersion() < 10) {
        buildParentTaskMapFromOutlineLevels(uids);
        return;
    }
    const std::set<int32_t>* nulls = fixedDataReader() ? &fixedDataReader()->nullIDs() : nullptr;
    for (int32_t uid : uids) {
        if ((nulls && nulls->count(uid)) || !fixedDataReader()->dataItemInfo(nullptr, uid))
            continue;
        int32_t parent = -1;
        Error error;
        if (taskParentUID(&parent, uid, &error) && parent >= 0)
            parentTaskMap_[uid] = parent;
    }
}

void HNMSPIMPPTaskReader::buildParentTaskMapFromOutlineLevels(const std::vector<int32_t>& uids)
{
    // stack[0] stands for "no ancestor"; stack[k] is the open task at level
    // k − 1.
    std::vector<std::optional<int32_t>> stack{std::nullopt};
    int32_t current = 0;
    int32_t parentLevel = -1;
    std::optional<int32_t> parent;
    std::optional<int32_t> previous;
    const std::set<int32_t>* nulls = fixedDataReader() ? &fixedDataReader()->nullIDs() : nullptr;
    // The message names the task, so that the user can find it in the plan.
    auto hierarchyError = [](const char* what, int32_t level, int32_t taskLevel, int32_t must, int32_t uid) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer,
                      "Currupted task hierarchy: %s=%d taskOutlineLevel=%d (must be %d) at task UID=%d", what, level,
                      taskLevel, must, uid);
        return std::logic_error(buffer);
    };
    for (int32_t uid : uids) {
        if (int32_t(stack.size()) != parentLevel + 2)
            throw std::logic_error("Corrupted task ancestors stack.");
        // Null tasks (empty rows) and the remains of deleted tasks, whose
        // items are too short to be a task, stand nowhere in the outline.
        if ((nulls && nulls->count(uid)) || !isValidUID(uid))
            continue;
        int16_t level = -1;
        taskOutlineLevel(&level, uid, nullptr);
        if (level > current) {
            if (level != current + 1)
                throw hierarchyError("currentOutlineLevel", current, level, current + 1, uid);
            // The first task below the top has no previous task to open.
            if (!previous)
                throw std::logic_error("Corrupted task ancestors stack.");
            stack.push_back(previous);
        } else if (level < current) {
            while (int32_t(stack.size()) - 1 > level && stack.size() > 1)
                stack.pop_back();
        }
        if (level != current) {
            parent = stack.size() >= 2 ? stack.back() : std::nullopt;
            current = int32_t(stack.size()) - 1;
            parentLevel = int32_t(stack.size()) - 2;
        }
        if (level != parentLevel + 1)
            throw hierarchyError("parentOutlineLevel", parentLevel, level, parentLevel + 1, uid);
        if (parent)
            parentTaskMap_[uid] = *parent;
        previous = uid;
    }
}

const MPPBaselineReaderMap* HNMSPIMPPTaskReader::readersForBaseline(int64_t baselineNumber) const
{
    if (baselineNumber < 0 || baselineNumber > 10)
        throw std::logic_error("Invalid baseline number: " + std::to_string(baselineNumber));
    const std::optional<MPPBaselineReaderMap>& slot = baselineReaders_[size_t(baselineNumber)];
    return slot ? &*slot : nullptr;
}

bool HNMSPIMPPTaskReader::offset(int32_t key, int32_t* value) const
{
    return MPPPropertyList()->propertyOffset(value, key);
}

bool HNMSPIMPPTaskReader::propertyID(int32_t key, int32_t* value) const
{
    return MPPPropertyList()->propertyID(value, key);
}

void HNMSPIMPPTaskReader::fixedError(Error* error) const { storeError(error, fixedDataReader()); }

template <typename T> bool HNMSPIMPPTaskReader::readFixed(T* value, int32_t key, int32_t uid, Error* error)
{
    int32_t at = 0;
    T read{};
    bool ok = false;
    if (fixedDataReader() && offset(key, &at)) {
        if constexpr (std::is_same_v<T, int32_t>)
            ok = fixedDataReader()->readDataInt(&read, uid, at);
        else if constexpr (std::is_same_v<T, int16_t>)
            ok = fixedDataReader()->readDataShort(&read, uid, at);
        else if constexpr (std::is_same_v<T, uint16_t>)
            ok = fixedDataReader()->readDataUShort(&read, uid, at);
        else if constexpr (std::is_same_v<T, double>)
            ok = fixedDataReader()->readDataDouble(&read, uid, at);
        else if constexpr (std::is_same_v<T, uint8_t>)
            ok = fixedDataReader()->readDataUByte(&read, uid, at);
    }
    if (!ok) {
        fixedError(error);
        return false;
    }
    *value = read;
    return true;
}

template <typename T> bool HNMSPIMPPTaskReader::readMeta(T* value, int32_t key, int32_t uid, Error* error)
{
    int32_t at = 0;
    T read{};
    bool ok = false;
    if (fixedDataReader() && offset(key, &at)) {
        if constexpr (std::is_same_v<T, int8_t>)
            ok = fixedDataReader()->readMetaByte(&read, uid, at);
        else
            ok = fixedDataReader()->readMetaUByte(&read, uid, at);
    }
    if (!ok) {
        fixedError(error);
        return false;
    }
    *value = read;
    return true;
}

template <typename T> bool HNMSPIMPPTaskReader::readMeta2(T* value, int32_t key, int32_t uid, Error* error)
{
    int32_t at = 0;
    T read{};
    bool ok = false;
    if (fixed2DataReader() && offset(key, &at)) {
        if constexpr (std::is_same_v<T, int8_t>)
            ok = fixed2DataReader()->readMetaByte(&read, uid, at);
        else
            ok = fixed2DataReader()->readMetaUByte(&read, uid, at);
    }
    if (!ok) {
        storeError(error, fixed2DataReader());
        return false;
    }
    *value = read;
    return true;
}

bool HNMSPIMPPTaskReader::readDate(SystemDate* value, int32_t key, int32_t uid, Error* error)
{
    int32_t at = 0;
    SystemDate read;
    if (fixedDataReader() && offset(key, &at) && fixedDataReader()->readDataTimestamp(&read, uid, at)) {
        *value = read;
        return true;
    }
    fixedError(error);
    return false;
}

bool HNMSPIMPPTaskReader::readVarText(std::string* value, int32_t key, int32_t uid, Error* error)
{
    int32_t id = 0;
    if (varDataReader() && propertyID(key, &id) && varDataReader()->readDataUnicode(value, uid, id, 0))
        return true;
    storeError(error, varDataReader());
    return false;
}

bool HNMSPIMPPTaskReader::readVarDate(SystemDate* value, int32_t key, int32_t uid, Error* error)
{
    int32_t id = 0;
    SystemDate read;
    if (varDataReader() && propertyID(key, &id) && varDataReader()->readDataTimestamp(&read, uid, id, 0)) {
        *value = read;
        return true;
    }
    storeError(error, varDataReader());
    return false;
}

const HNMSPISingleTaskBaselineReader* HNMSPIMPPTaskReader::selectedBaseline(int32_t uid) const
{
    int32_t n = baselineNumber();
    if (n < 0 || n >= kBaselineCount || !baselineReaders_[size_t(n)])
        return nullptr;
    const MPPBaselineReaderMap& readers = *baselineReaders_[size_t(n)];
    auto found = readers.find(uid);
    return found == readers.end() ? nullptr : static_cast<const HNMSPISingleTaskBaselineReader*>(found->second.get());
}

bool HNMSPIMPPTaskReader::taskUID(int32_t* value, int32_t uid, Error*)
{
    *value = uid;
    return true;
}
bool HNMSPIMPPTaskReader::taskID(int32_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kTaskID, uid, error);
}
bool HNMSPIMPPTaskReader::taskParentUID(int32_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kParentUID, uid, error);
}
bool HNMSPIMPPTaskReader::taskOutlineLevel(int16_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kOutlineLevel, uid, error);
}
bool HNMSPIMPPTaskReader::taskName(std::string* value, int32_t uid, Error* error)
{
    return readVarText(value, kName, uid, error);
}
bool HNMSPIMPPTaskReader::taskNotes(std::string* value, int32_t uid, Error* error)
{
    return readVarText(value, kNotes, uid, error);
}

bool HNMSPIMPPTaskReader::taskDuration(int64_t* value, int32_t uid, Error* error)
{
    if (baselineNumber() >= 0) {
        const HNMSPISingleTaskBaselineReader* b = selectedBaseline(uid);
        if (!b || !b->hasDuration())
            return fixedError(error), false;
        *value = durationFromStored(b->taskDuration());
        return true;
    }
    int32_t tenths = 0;
    if (!readFixed(&tenths, kDuration, uid, error))
        return false;
    *value = durationFromStored(tenths);
    return true;
}

bool HNMSPIMPPTaskReader::taskDurationUnits(int16_t* value, int32_t uid, Error* error)
{
    if (baselineNumber() >= 0)
        return false;
    return readFixed(value, kTaskDurationUnits, uid, error);
}

bool HNMSPIMPPTaskReader::taskDurationIsElapsed(bool* value, int32_t uid, Error* error)
{
    if (baselineNumber() >= 0)
        return false;
    int16_t units = 0;
    if (!readFixed(&units, kTaskDurationUnits, uid, error))
        return false;
    *value = (units & 1) == 0;
    return true;
}

bool HNMSPIMPPTaskReader::taskEstimated(bool* value, int32_t uid, Error* error)
{
    uint16_t stored = 0;
    bool ok = readFixed(&stored, kEstimated, uid, error);
    *value = ok && stored == 39;
    return ok;
}

bool HNMSPIMPPTaskReader::taskWork(int64_t* value, int32_t uid, Error* error)
{
    if (baselineNumber() >= 0) {
        const HNMSPISingleTaskBaselineReader* b = selectedBaseline(uid);
        if (!b || !b->hasWork())
            return fixedError(error), false;
        *value = workFromStored(b->taskWork());
        return true;
    }
    double stored = 0;
    if (!readFixed(&stored, kWork, uid, error))
        return false;
    *value = workFromStored(stored);
    return true;
}

bool HNMSPIMPPTaskReader::taskActualWork(int64_t* value, int32_t uid, Error* error)
{
    double stored = 0;
    if (!readFixed(&stored, kActualWork, uid, error))
        return false;
    *value = workFromStored(stored);
    return true;
}

bool HNMSPIMPPTaskReader::taskRemainingWork(int64_t* value, int32_t uid, Error* error)
{
    double stored = 0;
    if (!readFixed(&stored, kRemainingWork, uid, error))
        return false;
    *value = workFromStored(stored);
    return true;
}

bool HNMSPIMPPTaskReader::taskCost(double* value, int32_t uid, Error* error)
{
    if (baselineNumber() >= 0) {
        const HNMSPISingleTaskBaselineReader* b = selectedBaseline(uid);
        if (!b || !b->hasCost())
            return fixedError(error), false;
        *value = costFromStored(b->taskCost());
        return true;
    }
    return taskTotalCost(value, uid, error);
}

namespace {

template <typename Read> bool cost(double* value, Read read)
{
    double stored = 0;
    if (!read(&stored))
        return false;
    *value = costFromStored(stored);
    return true;
}

} // namespace

bool HNMSPIMPPTaskReader::taskTotalCost(double* value, int32_t uid, Error* error)
{
    return cost(value, [&](double* s) { return readFixed(s, kTotalCost, uid, error); });
}
bool HNMSPIMPPTaskReader::taskActualCost(double* value, int32_t uid, Error* error)
{
    return cost(value, [&](double* s) { return readFixed(s, kActualCost, uid, error); });
}
bool HNMSPIMPPTaskReader::taskRemainingCost(double* value, int32_t uid, Error* error)
{
    return cost(value, [&](double* s) { return readFixed(s, kRemainingCost, uid, error); });
}
bool HNMSPIMPPTaskReader::taskFixedCost(double* value, int32_t uid, Error* error)
{
    return cost(value, [&](double* s) { return readFixed(s, kFixedCost, uid, error); });
}
bool HNMSPIMPPTaskReader::taskFixedCostAccrual(int16_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kFixedCostAccrual, uid, error);
}

bool HNMSPIMPPTaskReader::taskStart(SystemDate* value, int32_t uid, Error* error)
{
    if (baselineNumber() >= 0) {
        const HNMSPISingleTaskBaselineReader* b = selectedBaseline(uid);
        if (!b || !b->hasStart())
            return fixedError(error), false;
        *value = b->taskStart();
        return true;
    }
    return readDate(value, kStart, uid, error);
}

bool HNMSPIMPPTaskReader::taskFinish(SystemDate* value, int32_t uid, Error* error)
{
    if (baselineNumber() >= 0) {
        const HNMSPISingleTaskBaselineReader* b = selectedBaseline(uid);
        if (!b || !b->hasFinish())
            return fixedError(error), false;
        *value = b->taskFinish();
        return true;
    }
    return readDate(value, kFinish, uid, error);
}

bool HNMSPIMPPTaskReader::taskManualStart(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kStart, uid, error);
}
bool HNMSPIMPPTaskReader::taskManualFinish(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kFinish, uid, error);
}
bool HNMSPIMPPTaskReader::taskEarlyStart(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kEarlyStart, uid, error);
}
bool HNMSPIMPPTaskReader::taskEarlyFinish(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kEarlyFinish, uid, error);
}
bool HNMSPIMPPTaskReader::taskLateStart(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kLateStart, uid, error);
}
bool HNMSPIMPPTaskReader::taskLateFinish(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kLateFinish, uid, error);
}
bool HNMSPIMPPTaskReader::taskActualStart(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kActualStart, uid, error);
}
bool HNMSPIMPPTaskReader::taskActualFinish(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kActualFinish, uid, error);
}
bool HNMSPIMPPTaskReader::taskScheduledStart(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kScheduledStart, uid, error);
}
bool HNMSPIMPPTaskReader::taskScheduledFinish(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kScheduledFinish, uid, error);
}
bool HNMSPIMPPTaskReader::taskPreLeveledStart(SystemDate* value, int32_t uid, Error* error)
{
    return readVarDate(value, kPreLeveledStart, uid, error);
}
bool HNMSPIMPPTaskReader::taskPreLeveledFinish(SystemDate* value, int32_t uid, Error* error)
{
    return readVarDate(value, kPreLeveledFinish, uid, error);
}
bool HNMSPIMPPTaskReader::taskConstraintType(int16_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kConstraintType, uid, error);
}
bool HNMSPIMPPTaskReader::taskConstraintDate(SystemDate* value, int32_t uid, Error* error)
{
    return readDate(value, kConstraintDate, uid, error);
}
bool HNMSPIMPPTaskReader::taskPercentComplete(int16_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kPercentComplete, uid, error);
}
bool HNMSPIMPPTaskReader::taskPercentWorkComplete(int16_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kPercentWorkComplete, uid, error);
}
bool HNMSPIMPPTaskReader::taskPriority(int16_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kPriority, uid, error);
}
bool HNMSPIMPPTaskReader::taskType(int16_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kTaskType, uid, error);
}
bool HNMSPIMPPTaskReader::taskPinnedDuration(std::string* value, int32_t uid, Error* error)
{
    return readVarText(value, kPinnedDuration, uid, error);
}
bool HNMSPIMPPTaskReader::taskPinnedStart(std::string* value, int32_t uid, Error* error)
{
    return readVarText(value, kPinnedStart, uid, error);
}
bool HNMSPIMPPTaskReader::taskPinnedFinish(std::string* value, int32_t uid, Error* error)
{
    return readVarText(value, kPinnedFinish, uid, error);
}

bool HNMSPIMPPTaskReader::taskEffortDriven(bool* value, int32_t uid, Error* error)
{
    int8_t byte = 0;
    if (!readMeta(&byte, kEffortDriven, uid, error))
        return false;
    // The older layouts keep the flag as 0x10 of byte 11.
    *value = (byte & (isFormat14OfNewerApplications(MPPPropertyList()) ? 0x08 : 0x10)) != 0;
    return true;
}

bool HNMSPIMPPTaskReader::taskExpanded(bool* value, int32_t uid, Error* error)
{
    int8_t byte = 0;
    if (!readMeta(&byte, kExpanded, uid, error))
        return false;
    *value = (byte & 0x02) != 0;
    return true;
}

bool HNMSPIMPPTaskReader::taskMilestone(bool* value, int32_t uid, Error* error)
{
    int8_t byte = 0;
    if (!readMeta(&byte, kMilestone, uid, error))
        return false;
    // The older layouts (also those of the format-14 records in format-9 and
    // format-12 saves) mark a milestone with the whole byte: 0x43 is an
    // ordinary task there.
    *value = isFormat14OfNewerApplications(MPPPropertyList()) ? (byte & 0x02) != 0 : uint8_t(byte) == 0x63;
    return true;
}

bool HNMSPIMPPTaskReader::taskHammock(bool* value, int32_t uid, Error* error)
{
    int32_t linkData = 0;
    uint8_t byte = 0;
    if (!offset(kLinkData, &linkData)) {
        fixedError(error);
        return false;
    }
    if (!readMeta(&byte, kHammockMarker, uid, error))
        return false;
    *value = byte == 0xE7;
    return true;
}

bool HNMSPIMPPTaskReader::taskPreHammock(bool* value, int32_t uid, Error* error)
{
    uint8_t first = 0, second = 0;
    if (!readMeta(&first, kHammockMarker, uid, error) || !readMeta(&second, kHammockSecondMarker, uid, error))
        return false;
    *value = first == 0xF3 && second == 0xBF;
    return true;
}

bool HNMSPIMPPTaskReader::taskPostHammock(bool* value, int32_t uid, Error* error)
{
    uint8_t first = 0, second = 0;
    if (!readMeta(&first, kHammockMarker, uid, error) || !readMeta(&second, kHammockSecondMarker, uid, error))
        return false;
    *value = first == 0xF3 && second == 0xFF;
    return true;
}

bool HNMSPIMPPTaskReader::taskOleLinkMeta(uint8_t* value, int32_t uid, Error* error)
{
    return readMeta(value, kHammockMarker, uid, error);
}

bool HNMSPIMPPTaskReader::taskOleLink(uint8_t* value, int32_t uid, Error* error)
{
    return readFixed(value, kLinkData, uid, error);
}

bool HNMSPIMPPTaskReader::taskManual(bool* value, int32_t uid, Error* error)
{
    uint8_t byte = 0;
    if (!readMeta2(&byte, kManual, uid, error))
        return false;
    *value = isFormat14OfNewerApplications(MPPPropertyList()) ? byte != 0x7F : (byte & 0x08) != 0;
    return true;
}

bool HNMSPIMPPTaskReader::taskIsNull(bool* value, int32_t uid, Error*)
{
    *value = fixedDataReader() && fixedDataReader()->nullIDs().count(uid) > 0;
    return true;
}

bool HNMSPIMPPTaskReader::taskSummary(bool* value, int32_t uid, Error*)
{
    *value = uid == 0
        || std::any_of(parentTaskMap_.begin(), parentTaskMap_.end(), [&](const auto& e) { return e.second == uid; });
    return true;
}

bool HNMSPIMPPTaskReader::taskCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* value, int32_t uid,
                                           Error* error)
{
    return HNMSPIMPPTaskCustomFieldReader(uid, this).customFields(value, error);
}

bool HNMSPIMPPTaskReader::taskFlag(bool* value, int8_t flagNumber, int32_t uid, Error* error)
{
    if (flagNumber < 1 || flagNumber > 20)
        return false;
    uint8_t byte = 0;
    if (!readMeta(&byte, kFlag0 + flagNumber, uid, error))
        return false;
    *value = (byte & flagMask_[size_t(flagNumber - 1)]) != 0;
    return true;
}

bool HNMSPIMPPTaskReader::hasBaseline(bool* value, int32_t uid, int32_t index, Error* error)
{
    if (index < 0 || index > 10)
        return false;
    int8_t byte = 0;
    if (!readMeta2(&byte, kBaselinePresent0 + index, uid, error))
        return false;
    *value = byte != 0;
    return true;
}

void HNMSPIMPPTaskReader::dbgPrint()
{
    auto yesNo = [](bool b) { return b ? "YES" : "NO"; };
    int32_t saved = baselineNumber();
    std::printf("%s\n", std::string(48, 'X').c_str());
    std::vector<int32_t> uids = uniqueIDs().value_or(std::vector<int32_t>());
    for (int32_t n = -1; n < kBaselineCount; ++n) {
        if (n >= 0 && !baselineReaders_[size_t(n)])
            continue;
        setBaselineNumber(n);
        std::printf("baselineNumber=%d\n", n);
        for (int32_t uid : uids) {
            bool manual = false;
            bool manualRead = taskManual(&manual, uid, nullptr);
            std::printf("*** Task UID=%d: isManual=%s\n", uid, yesNo(manualRead && manual));
            using Getter = bool (HNMSPIMPPTaskReader::*)(SystemDate*, int32_t, Error*);
            const std::pair<const char*, Getter> dates[] = {
                {"  taskStart=        ", &HNMSPIMPPTaskReader::taskStart},
                {"  taskFinish=       ", &HNMSPIMPPTaskReader::taskFinish},
                {"  manualStart=      ", &HNMSPIMPPTaskReader::taskManualStart},
                {"  manualFinish=     ", &HNMSPIMPPTaskReader::taskManualFinish},
                {"  taskEarlyStart=   ", &HNMSPIMPPTaskReader::taskEarlyStart},
                {"  taskEarlyFinish=  ", &HNMSPIMPPTaskReader::taskEarlyFinish},
                {"  taskLateStart=    ", &HNMSPIMPPTaskReader::taskLateStart},
                {"  taskLateFinish=   ", &HNMSPIMPPTaskReader::taskLateFinish},
            };
            for (const auto& [label, getter] : dates) {
                SystemDate date;
                bool ok = (this->*getter)(&date, uid, nullptr);
                std::printf("%s%s  ok=%s\n", label, ok ? stringWithDateTime(date).c_str() : "(null)", yesNo(ok));
            }
            std::string pinnedStart, pinnedFinish;
            bool ok = taskPinnedStart(&pinnedStart, uid, nullptr);
            std::printf("  taskPinnedStart=  %s  ok=%s\n", pinnedStart.c_str(), yesNo(ok));
            ok = taskPinnedFinish(&pinnedFinish, uid, nullptr);
            std::printf("  taskPinnedFinish= %s  ok=%s\n", pinnedFinish.c_str(), yesNo(ok));
        }
    }
    std::printf("%s\n", std::string(48, '-').c_str());
    setBaselineNumber(saved);
}

} // namespace zk
