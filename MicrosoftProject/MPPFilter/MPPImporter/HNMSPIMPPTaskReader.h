#pragma once
// The tasks of an MPP file ("TBkndTask"). When made, it sorts the task UIDs
// by task ID, reads the baselines that the project summary task carries, and
// builds the map from each task to its parent (stored parents from version
// 12 on, rebuilt from outline levels in version 9).
//
// Getters take the out-parameter, the task UID and an optional error; they
// answer whether the out-parameter was filled. On failure the error receives
// what the block reader they read last recorded (empty when none). Costs are
// currency units, work and durations microseconds, texts are appended.
// Start, finish, cost, duration and work answer the selected baseline when
// baselineNumber() is 0 or more.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPIMPPTaskReader : public HNMSPIMPPDataDirectoryReader {
public:
    static constexpr int32_t kBaselineCount = 11;

    // The version-9 outline walk throws std::logic_error for a broken
    // hierarchy.
    HNMSPIMPPTaskReader(Ref<SSLStorage> dataDirectory, std::string name, HNMSPIMPPProjectReader* parentReader);
    HNMSPIMPPTaskReader(Ref<SSLStorage> dataDirectory, std::string name, const HNMSPIMPPPropertyList* MPPPropertyList,
                        int32_t appVersion);
    ~HNMSPIMPPTaskReader() override;

    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                HNMPPDataReader* caller) override;
    // The task has a fixed item of at least the version's minimum task size.
    bool isValidUID(int32_t uid) const override;
    // Throws std::logic_error for a number outside 0 to 10.
    const MPPBaselineReaderMap* readersForBaseline(int64_t baselineNumber) const override;
    // Task UID → parent task UID.
    const std::map<int32_t, int32_t>& parentTaskMap() const { return parentTaskMap_; }
    // Writes the dates of every task, per plan, to the log.
    void dbgPrint();

    bool taskUID(int32_t* value, int32_t uid, Error* error);
    bool taskID(int32_t* value, int32_t uid, Error* error);
    bool taskParentUID(int32_t* value, int32_t uid, Error* error);
    bool taskOutlineLevel(int16_t* value, int32_t uid, Error* error);
    bool taskName(std::string* value, int32_t uid, Error* error);
    bool taskNotes(std::string* value, int32_t uid, Error* error);
    bool taskDuration(int64_t* value, int32_t uid, Error* error);
    bool taskDurationUnits(int16_t* value, int32_t uid, Error* error);
    bool taskDurationIsElapsed(bool* value, int32_t uid, Error* error);
    bool taskEstimated(bool* value, int32_t uid, Error* error);
    bool taskWork(int64_t* value, int32_t uid, Error* error);
    bool taskActualWork(int64_t* value, int32_t uid, Error* error);
    bool taskRemainingWork(int64_t* value, int32_t uid, Error* error);
    bool taskCost(double* value, int32_t uid, Error* error);
    bool taskTotalCost(double* value, int32_t uid, Error* error);
    bool taskActualCost(double* value, int32_t uid, Error* error);
    bool taskRemainingCost(double* value, int32_t uid, Error* error);
    bool taskFixedCost(double* value, int32_t uid, Error* error);
    bool taskFixedCostAccrual(int16_t* value, int32_t uid, Error* error);
    bool taskStart(SystemDate* value, int32_t uid, Error* error);
    bool taskFinish(SystemDate* value, int32_t uid, Error* error);
    bool taskManualStart(SystemDate* value, int32_t uid, Error* error);
    bool taskManualFinish(SystemDate* value, int32_t uid, Error* error);
    bool taskEarlyStart(SystemDate* value, int32_t uid, Error* error);
    bool taskEarlyFinish(SystemDate* value, int32_t uid, Error* error);
    bool taskLateStart(SystemDate* value, int32_t uid, Error* error);
    bool taskLateFinish(SystemDate* value, int32_t uid, Error* error);
    bool taskActualStart(SystemDate* value, int32_t uid, Error* error);
    bool taskActualFinish(SystemDate* value, int32_t uid, Error* error);
    bool taskScheduledStart(SystemDate* value, int32_t uid, Error* error);
    bool taskScheduledFinish(SystemDate* value, int32_t uid, Error* error);
    bool taskPreLeveledStart(SystemDate* value, int32_t uid, Error* error);
    bool taskPreLeveledFinish(SystemDate* value, int32_t uid, Error* error);
    bool taskConstraintType(int16_t* value, int32_t uid, Error* error);
    bool taskConstraintDate(SystemDate* value, int32_t uid, Error* error);
    bool taskPercentComplete(int16_t* value, int32_t uid, Error* error);
    bool taskPercentWorkComplete(int16_t* value, int32_t uid, Error* error);
    bool taskPriority(int16_t* value, int32_t uid, Error* error);
    bool taskType(int16_t* value, int32_t uid, Error* error);
    bool taskPinnedDuration(std::string* value, int32_t uid, Error* error);
    bool taskPinnedStart(std::string* value, int32_t uid, Error* error);
    bool taskPinnedFinish(std::string* value, int32_t uid, Error* error);
    bool taskEffortDriven(bool* value, int32_t uid, Error* error);
    bool taskExpanded(bool* value, int32_t uid, Error* error);
    bool taskMilestone(bool* value, int32_t uid, Error* error);
    bool taskHammock(bool* value, int32_t uid, Error* error);
    bool taskPreHammock(bool* value, int32_t uid, Error* error);
    bool taskPostHammock(bool* value, int32_t uid, Error* error);
    bool taskOleLinkMeta(uint8_t* value, int32_t uid, Error* error);
    bool taskOleLink(uint8_t* value, int32_t uid, Error* error);
    bool taskManual(bool* value, int32_t uid, Error* error);
    bool taskIsNull(bool* value, int32_t uid, Error* error);
    bool taskSummary(bool* value, int32_t uid, Error* error);
    bool taskCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* value, int32_t uid, Error* error);
    // Custom flag 1 to 20; another number answers false without an error.
    bool taskFlag(bool* value, int8_t flagNumber, int32_t uid, Error* error);
    // Baseline 0 to 10 marked on the task; another index answers false
    // without an error.
    bool hasBaseline(bool* value, int32_t uid, int32_t index, Error* error);

private:
    void build();
    void sortUniqueIDs();
    void readBaselines();
    void buildParentTaskMap();
    void buildParentTaskMapFromOutlineLevels(const std::vector<int32_t>& uids);

    // The key's offset or property ID; false when the version lacks it.
    bool offset(int32_t key, int32_t* value) const;
    bool propertyID(int32_t key, int32_t* value) const;
    template <typename T> bool readFixed(T* value, int32_t key, int32_t uid, Error* error);
    template <typename T> bool readMeta(T* value, int32_t key, int32_t uid, Error* error);
    template <typename T> bool readMeta2(T* value, int32_t key, int32_t uid, Error* error);
    bool readDate(SystemDate* value, int32_t key, int32_t uid, Error* error);
    bool readVarText(std::string* value, int32_t key, int32_t uid, Error* error);
    bool readVarDate(SystemDate* value, int32_t key, int32_t uid, Error* error);
    void fixedError(Error* error) const;
    // The baseline reader of the selected baseline for the UID, or null.
    const class HNMSPISingleTaskBaselineReader* selectedBaseline(int32_t uid) const;

    std::array<std::optional<MPPBaselineReaderMap>, kBaselineCount> baselineReaders_;
    std::array<uint8_t, 20> flagMask_{};
    std::map<int32_t, int32_t> parentTaskMap_;
};

} // namespace zk
