#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAssignmentAdapter.h"

namespace zk {

HNMSPISingleAssignmentReader::HNMSPISingleAssignmentReader(int32_t uid, HNMSPIMPPAssignmentReader* reader,
                                                           bool withTimephasedData)
    : HNMSPISingleObjectReaderBase(uid, reader), assignmentReader_(reader)
{
    int32_t number = -1;
    if (assignmentReader_->assignmentResourceUID(&number, uid))
        resourceUID_ = number;
    number = -1;
    if (assignmentReader_->assignmentTaskUID(&number, uid))
        taskUID_ = number;
    if (!withTimephasedData)
        return;
    const auto& map = assignmentReader_->assignmentTimephasedDataMap();
    if (auto found = map.find(uid); found != map.end()) {
        for (const MPPTimephasedWork& piece : found->second)
            timephasedDataReaders_.push_back(make<HNMSPISingleTimephasedDataReader>(
                piece.assignmentUID, piece.startDate, piece.endDate, piece.duration, assignmentReader_));
    }
}

HNMSPISingleAssignmentReader::HNMSPISingleAssignmentReader(int32_t uid, HNMSPIMPPAssignmentReader* reader)
    : HNMSPISingleAssignmentReader(uid, reader, true)
{
}

Ref<HNMSPISingleAssignmentReader> HNMSPISingleAssignmentReader::forFilter(int32_t uid,
                                                                         HNMSPIMPPAssignmentReader* reader)
{
    return Ref<HNMSPISingleAssignmentReader>(new HNMSPISingleAssignmentReader(uid, reader, false));
}

bool HNMSPISingleAssignmentReader::assignmentUID(int32_t* value, Error*) const
{
    *value = uid();
    return true;
}

bool HNMSPISingleAssignmentReader::assignmentResourceUID(int32_t* value, Error*) const
{
    *value = resourceUID_;
    return true;
}

bool HNMSPISingleAssignmentReader::assignmentTaskUID(int32_t* value, Error*) const
{
    *value = taskUID_;
    return true;
}

#define ZK_FORWARD(call)                                                                                \
    std::optional<Error> found;                                                                         \
    return xqPassError(assignmentReader_->call, found, error)

bool HNMSPISingleAssignmentReader::assignmentUnits(double* value, Error* error) const
{
    ZK_FORWARD(assignmentUnits(value, uid(), &found));
}

bool HNMSPISingleAssignmentReader::assignmentWork(double* value, Error* error) const
{
    ZK_FORWARD(assignmentWork(value, uid(), &found));
}

bool HNMSPISingleAssignmentReader::assignmentActualWork(double* value, Error* error) const
{
    ZK_FORWARD(assignmentActualWork(value, uid(), &found));
}

bool HNMSPISingleAssignmentReader::assignmentRemainingWork(double* value, Error* error) const
{
    ZK_FORWARD(assignmentRemainingWork(value, uid(), &found));
}

bool HNMSPISingleAssignmentReader::assignmentCost(double* value, Error* error) const
{
    ZK_FORWARD(assignmentCost(value, uid(), &found));
}

#undef ZK_FORWARD

std::optional<HNMSPISimpleObjectReaderBase::Predicate>
HNMSPISingleAssignmentReader::predicateWithString(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::vector<std::string> groups;
    bool byResource = matchPredicate("ResourceUID=([[:digit:]]*)", *text, groups);
    if (byResource || matchPredicate("TaskUID=([[:digit:]]*)", *text, groups)) {
        int32_t number = predicateNumber(groups[0]);
        return Predicate([byResource, number](const Object& object) {
            auto* reader = dynamic_cast<const HNMSPISingleAssignmentReader*>(&object);
            if (!reader)
                unexpectedObjectInPredicate();
            int32_t value = -1;
            bool found = byResource ? reader->assignmentResourceUID(&value, nullptr)
                                    : reader->assignmentTaskUID(&value, nullptr);
            return found && value == number;
        });
    }
    return HNMSPISingleObjectReaderBase::predicateWithString(text);
}

std::optional<std::vector<int32_t>>
HNMSPISingleAssignmentReader::uidsForPredicate(std::optional<std::string_view> text, HNMSPIMPPAssignmentReader* reader)
{
    if (!text || !reader)
        return std::nullopt;
    std::vector<std::string> groups;
    if (matchPredicate("ResourceUID=([[:digit:]]*)", *text, groups))
        return reader->assignmentUIDsOfResource(predicateNumber(groups[0]));
    if (matchPredicate("TaskUID=([[:digit:]]*)", *text, groups))
        return reader->assignmentUIDsOfTask(predicateNumber(groups[0]));
    return std::nullopt;
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleAssignmentReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQAssignmentAdapter>(this);
}

} // namespace zk
