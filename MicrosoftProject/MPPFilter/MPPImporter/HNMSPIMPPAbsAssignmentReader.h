#pragma once
// The operations of a reader of an MPP file's assignments ("TBkndAssn"), by
// assignment UID, with their timephased work and the baseline that
// baseline-aware reads answer. Implemented by HNMSPIMPPAssignmentReader,
// whose header says how each answer is read.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsObjCollectionReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

// One piece of an assignment's timephased work: `duration` seconds of work
// from `startDate` to `endDate` (both placed on the standard working week).
struct MPPTimephasedWork {
    int32_t assignmentUID = -1;
    SystemDate startDate;
    SystemDate endDate;
    double duration = 0;
    friend bool operator==(const MPPTimephasedWork&, const MPPTimephasedWork&) = default;
};

class HNMSPIMPPAbsAssignmentReader : public virtual HNMSPIMPPAbsObjCollectionReader {
public:
    virtual bool assignmentUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentTaskUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentResourceUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentStart(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentFinish(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentUnits(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Seconds.
    virtual bool assignmentWork(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentActualWork(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentRemainingWork(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool assignmentCost(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Assignment UID → its pieces of timephased work in file order; only
    // assignments with at least one piece.
    virtual const std::map<int32_t, std::vector<MPPTimephasedWork>>& assignmentTimephasedDataMap() const = 0;
    virtual int32_t baselineNumber() const = 0;
    virtual void setBaselineNumber(int32_t baselineNumber) = 0;
};

} // namespace zk
