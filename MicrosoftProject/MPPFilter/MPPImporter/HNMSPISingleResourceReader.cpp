#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleResourceReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQResourceAdapter.h"

#include <climits>

namespace zk {

HNMSPISingleResourceReader::HNMSPISingleResourceReader(int32_t uid, HNMSPIMPPResourceReader* reader)
    : HNMSPISingleObjectReaderBase(uid, reader), resourceReader_(reader)
{
    HNMSPIMPPProjectReader* project = resourceReader_->parentReader();
    if (!project)
        return;
    Value found =
        project->singleObjectForXQuery("Calendars/Calendar[ResourceUID=" + std::to_string(uid) + "]", nullptr);
    int32_t calendarUID = -1;
    if (Ref<HNMSPISingleCalendarReader> calendar = xqObjectAs<HNMSPISingleCalendarReader>(found))
        if (calendar->calendarUID(&calendarUID, nullptr))
            calendarUID_ = calendarUID;
}

Ref<HNMSPISingleResourceReader> HNMSPISingleResourceReader::forFilter(int32_t uid, HNMSPIMPPResourceReader* reader)
{
    return make<HNMSPISingleResourceReader>(uid, reader);
}

bool HNMSPISingleResourceReader::resourceID(int32_t* value, Error*) const
{
    int64_t id = resourceReader_->objectIDforUniqueID(uid());
    if (id < 0 || id > INT32_MAX)
        return false;
    *value = int32_t(id);
    return true;
}

bool HNMSPISingleResourceReader::resourceCalendarUID(int32_t* value, Error*) const
{
    *value = calendarUID_;
    return true;
}

#define ZK_FORWARD(call)                                                                                \
    std::optional<Error> found;                                                                         \
    return xqPassError(resourceReader_->call, found, error)

bool HNMSPISingleResourceReader::resourceUID(int32_t* value, Error* error) const
{
    ZK_FORWARD(resourceUID(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceCostPerUse(double* value, Error* error) const
{
    ZK_FORWARD(resourceCostPerUse(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceMaxUnits(double* value, Error* error) const
{
    ZK_FORWARD(resourceMaxUnits(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceStandardRate(double* value, Error* error) const
{
    ZK_FORWARD(resourceStandardRate(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceType(int16_t* value, Error* error) const
{
    ZK_FORWARD(resourceType(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceIsCostResource(bool* value, Error* error) const
{
    ZK_FORWARD(resourceIsCostResource(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceAvailableFrom(SystemDate* value, Error* error) const
{
    ZK_FORWARD(resourceAvailableFrom(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceAvailableTo(SystemDate* value, Error* error) const
{
    ZK_FORWARD(resourceAvailableTo(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceEmailAddress(std::string* value, Error* error) const
{
    ZK_FORWARD(resourceEmailAddress(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceName(std::string* value, Error* error) const
{
    ZK_FORWARD(resourceName(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceNotes(std::string* value, Error* error) const
{
    ZK_FORWARD(resourceNotes(value, uid(), &found));
}

bool HNMSPISingleResourceReader::resourceAvailability(std::vector<MPPAvailabilityPeriod>* value, Error* error) const
{
    ZK_FORWARD(resourceAvailability(value, uid(), &found));
}

#undef ZK_FORWARD

bool HNMSPISingleResourceReader::resourceCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* value,
                                                      Error* error) const
{
    return resourceReader_->resourceCustomFields(value, uid(), error);
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleResourceReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQResourceAdapter>(this);
}

} // namespace zk
