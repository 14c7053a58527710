#pragma once
// Reads the resource assignments of an MPP file from its "TBkndAssn" storage:
// task and resource, start and finish, units, work (planned, actual,
// remaining) and cost, the timephased work turned into dated pieces of work,
// and per baseline the baseline readers of the assignments.
//
// Units and costs are stored in hundredths, work in thousandths of a minute;
// the reader answers units (1.0 = one full unit), costs, and work in seconds.
// Every operation takes the assignment UID and an optional error place; on
// failure the place receives the fixed data reader's current error.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPIMPPAssignmentReader : public HNMSPIMPPDataDirectoryReader, public virtual HNMSPIMPPAbsAssignmentReader {
public:
    static constexpr int32_t kBaselineCount = 11;
    // Makes the baseline reader of one assignment and baseline, or null.
    using BaselineReaderFactory =
        std::function<Ref<HNMSPIMPPAbsBaselineReader>(int32_t uid, int32_t baselineNumber, HNMSPIMPPAssignmentReader*)>;

    HNMSPIMPPAssignmentReader(Ref<SSLStorage> dataDirectory, std::string name, HNMSPIMPPProjectReader* parentReader);
    // Without a project reader; `baselineReaderFactory` (may be empty) makes
    // the baseline readers.
    HNMSPIMPPAssignmentReader(Ref<SSLStorage> dataDirectory, std::string name,
                              const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion,
                              BaselineReaderFactory baselineReaderFactory = {});

    bool assignmentUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentTaskUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentResourceUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentStart(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentFinish(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentUnits(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // Seconds.
    bool assignmentWork(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentActualWork(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentRemainingWork(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool assignmentCost(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;

    // Assignment UID → its pieces of timephased work in file order; only
    // assignments with at least one piece.
    const std::map<int32_t, std::vector<MPPTimephasedWork>>& assignmentTimephasedDataMap() const override
    {
        return assignmentTimephasedDataMap_;
    }

    // The valid assignments of a task or of a resource in UID order, as the
    // whole collection filtered by the stored task or resource UID would
    // give them; made at the first call, so that a query per task does not
    // walk every assignment.
    const std::vector<int32_t>& assignmentUIDsOfTask(int32_t taskUID);
    const std::vector<int32_t>& assignmentUIDsOfResource(int32_t resourceUID);

    int32_t baselineNumber() const override { return baselineNumber_; }
    void setBaselineNumber(int32_t baselineNumber) override { baselineNumber_ = baselineNumber; }
    // Throws std::logic_error ("Invalid baseline number: N") above 10; null
    // for a baseline without readers.
    const MPPBaselineReaderMap* readersForBaseline(int64_t baselineNumber) const override;
    // Slot n holds the readers of baseline n by UID, or nothing when no
    // object has data for it.
    using BaselineReaderSlots = std::array<std::optional<MPPBaselineReaderMap>, kBaselineCount>;
    const BaselineReaderSlots& baselineReaders() const { return baselineReaders_; }

    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                HNMPPDataReader* caller) override;

    // The pieces of one timephased block (as stored under ID-table key 2)
    // of an assignment that starts at `start`.
    static std::vector<MPPTimephasedWork> timephasedWork(const std::vector<uint8_t>& block, int32_t uid,
                                                         SystemDate start);

private:
    void setUp(int32_t baselineNumber, const BaselineReaderFactory& factory);
    void readTimephasedData();
    void makeBaselineReaders(const BaselineReaderFactory& factory);
    bool readInt(int32_t* value, int32_t uid, int32_t key, std::optional<Error>* error);
    bool readDouble(double* value, int32_t uid, int32_t key, std::optional<Error>* error);
    bool readTimestamp(SystemDate* value, int32_t uid, int32_t key, std::optional<Error>* error);
    void indexByTaskAndResource();
    const std::vector<int32_t>& indexed(const std::map<int32_t, std::vector<int32_t>>& index, int32_t owner);

    int32_t baselineNumber_ = -1;
    BaselineReaderSlots baselineReaders_;
    std::map<int32_t, std::vector<MPPTimephasedWork>> assignmentTimephasedDataMap_;
    bool indexed_ = false;
    std::map<int32_t, std::vector<int32_t>> uidsByTask_, uidsByResource_;
};

} // namespace zk
