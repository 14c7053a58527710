#pragma once
// One resource assignment of an MPP plan, with its task and resource UIDs
// (-1 when they cannot be read) and its pieces of timephased work, read when
// made. Units are percent (100 = one full unit), work is in seconds.
//
// Predicates: ResourceUID=<n>, TaskUID=<n>, then the UID form.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimephasedDataReader.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zk {

class HNMSPIMPPAssignmentReader;

class HNMSPISingleAssignmentReader : public HNMSPISingleObjectReaderBase {
public:
    HNMSPISingleAssignmentReader(int32_t uid, HNMSPIMPPAssignmentReader* reader);
    // The light form used while filtering: no timephased data.
    static Ref<HNMSPISingleAssignmentReader> forFilter(int32_t uid, HNMSPIMPPAssignmentReader* reader);

    HNMSPIMPPAssignmentReader* assignmentReader() const { return assignmentReader_; }
    int32_t resourceUID() const { return resourceUID_; }
    int32_t taskUID() const { return taskUID_; }
    const std::vector<Ref<HNMSPISingleTimephasedDataReader>>& timephasedDataReaders() const
    {
        return timephasedDataReaders_;
    }

    // Always true.
    bool assignmentUID(int32_t* value, Error* error) const;
    bool assignmentResourceUID(int32_t* value, Error* error) const;
    bool assignmentTaskUID(int32_t* value, Error* error) const;
    bool assignmentUnits(double* value, Error* error) const;
    bool assignmentWork(double* value, Error* error) const;
    bool assignmentActualWork(double* value, Error* error) const;
    bool assignmentRemainingWork(double* value, Error* error) const;
    bool assignmentCost(double* value, Error* error) const;

    static std::optional<Predicate> predicateWithString(std::optional<std::string_view> text);
    // The UIDs that a "TaskUID=n" or "ResourceUID=n" predicate keeps, from
    // the collection's index; nothing for another predicate.
    static std::optional<std::vector<int32_t>> uidsForPredicate(std::optional<std::string_view> text,
                                                                HNMSPIMPPAssignmentReader* reader);

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    HNMSPISingleAssignmentReader(int32_t uid, HNMSPIMPPAssignmentReader* reader, bool withTimephasedData);

    HNMSPIMPPAssignmentReader* assignmentReader_;
    int32_t resourceUID_ = -1;
    int32_t taskUID_ = -1;
    std::vector<Ref<HNMSPISingleTimephasedDataReader>> timephasedDataReaders_;
};

} // namespace zk
