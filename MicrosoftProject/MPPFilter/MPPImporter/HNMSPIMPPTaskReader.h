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

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsTaskReader.h"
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

class HNMSPIMPPTaskReader : public HNMSPIMPPDataDirectoryReader, public virtual HNMSPIMPPAbsTaskReader {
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
    // Slot n holds the readers of baseline n by UID, or nothing when no
    // object has data for it.
    using BaselineReaderSlots = std::array<std::optional<MPPBaselineReaderMap>, kBaselineCount>;
    const BaselineReaderSlots& baselineReaders() const { return baselineReaders_; }
    // Byte n − 1 is the bit of custom flag n inside its FixedMeta byte.
    const std::array<uint8_t, HNMSPIMPPPropertyList::kTaskFlagCount>& flagMask() const { return flagMask_; }
    // Task UID → parent task UID.
    const std::map<int32_t, int32_t>& parentTaskMap() const override { return parentTaskMap_; }
    // Writes the dates of every task, per plan, to the log.
    void dbgPrint();

    bool taskUID(int32_t* value, int32_t uid, Error* error) override;
    bool taskID(int32_t* value, int32_t uid, Error* error) override;
    bool taskParentUID(int32_t* value, int32_t uid, Error* error) override;
    bool taskOutlineLevel(int16_t* value, int32_t uid, Error* error) override;
    bool taskName(std::string* value, int32_t uid, Error* error) override;
    bool taskNotes(std::string* value, int32_t uid, Error* error) override;
    bool taskDuration(int64_t* value, int32_t uid, Error* error) override;
    bool taskDurationUnits(int16_t* value, int32_t uid, Error* error) override;
    bool taskDurationIsElapsed(bool* value, int32_t uid, Error* error) override;
    bool taskEstimated(bool* value, int32_t uid, Error* error) override;
    bool taskWork(int64_t* value, int32_t uid, Error* error) override;
    bool taskActualWork(int64_t* value, int32_t uid, Error* error) override;
    bool taskRemainingWork(int64_t* value, int32_t uid, Error* error) override;
    bool taskCost(double* value, int32_t uid, Error* error) override;
    bool taskTotalCost(double* value, int32_t uid, Error* error) override;
    bool taskActualCost(double* value, int32_t uid, Error* error) override;
    bool taskRemainingCost(double* value, int32_t uid, Error* error) override;
    bool taskFixedCost(double* value, int32_t uid, Error* error) override;
    bool taskFixedCostAccrual(int16_t* value, int32_t uid, Error* error) override;
    bool taskStart(SystemDate* value, int32_t uid, Error* error) override;
    bool taskFinish(SystemDate* value, int32_t uid, Error* error) override;
    bool taskManualStart(SystemDate* value, int32_t uid, Error* error) override;
    bool taskManualFinish(SystemDate* value, int32_t uid, Error* error) override;
    bool taskEarlyStart(SystemDate* value, int32_t uid, Error* error) override;
    bool taskEarlyFinish(SystemDate* value, int32_t uid, Error* error) override;
    bool taskLateStart(SystemDate* value, int32_t uid, Error* error) override;
    bool taskLateFinish(SystemDate* value, int32_t uid, Error* error) override;
    bool taskActualStart(SystemDate* value, int32_t uid, Error* error) override;
    bool taskActualFinish(SystemDate* value, int32_t uid, Error* error) override;
    bool taskScheduledStart(SystemDate* value, int32_t uid, Error* error) override;
    bool taskScheduledFinish(SystemDate* value, int32_t uid, Error* error) override;
    bool taskPreLeveledStart(SystemDate* value, int32_t uid, Error* error) override;
    bool taskPreLeveledFinish(SystemDate* value, int32_t uid, Error* error) override;
    bool taskConstraintType(int16_t* value, int32_t uid, Error* error) override;
    bool taskConstraintDate(SystemDate* value, int32_t uid, Error* error) override;
    bool taskPercentComplete(int16_t* value, int32_t uid, Error* error) override;
    bool taskPercentWorkComplete(int16_t* value, int32_t uid, Error* error) override;
    bool taskPriority(int16_t* value, int32_t uid, Error* error) override;
    bool taskType(int16_t* value, int32_t uid, Error* error) override;
    bool taskPinnedDuration(std::string* value, int32_t uid, Error* error) override;
    bool taskPinnedStart(std::string* value, int32_t uid, Error* error) override;
    bool taskPinnedFinish(std::string* value, int32_t uid, Error* error) override;
    bool taskEffortDriven(bool* value, int32_t uid, Error* error) override;
    bool taskExpanded(bool* value, int32_t uid, Error* error) override;
    bool taskMilestone(bool* value, int32_t uid, Error* error) override;
    bool taskHammock(bool* value, int32_t uid, Error* error) override;
    bool taskPreHammock(bool* value, int32_t uid, Error* error) override;
    bool taskPostHammock(bool* value, int32_t uid, Error* error) override;
    bool taskOleLinkMeta(uint8_t* value, int32_t uid, Error* error) override;
    bool taskOleLink(uint8_t* value, int32_t uid, Error* error) override;
    bool taskManual(bool* value, int32_t uid, Error* error) override;
    bool taskIsNull(bool* value, int32_t uid, Error* error) override;
    bool taskSummary(bool* value, int32_t uid, Error* error) override;
    bool taskCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* value, int32_t uid, Error* error) override;
    // Custom flag 1 to 20; another number answers false without an error.
    bool taskFlag(bool* value, int8_t flagNumber, int32_t uid, Error* error) override;
    // Baseline 0 to 10 marked on the task; another index answers false
    // without an error.
    bool hasBaseline(bool* value, int32_t uid, int32_t index, Error* error) override;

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

    BaselineReaderSlots baselineReaders_;
    std::array<uint8_t, HNMSPIMPPPropertyList::kTaskFlagCount> flagMask_{};
    std::map<int32_t, int32_t> parentTaskMap_;
};

} // namespace zk
