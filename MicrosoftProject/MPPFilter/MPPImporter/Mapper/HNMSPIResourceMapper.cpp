#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIResourceMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIAssignmentMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPICalendarMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"

#include <cstdlib>

namespace zk {

HNMSPIResourceMapper::HNMSPIResourceMapper(HNMSPIMapper& mapper, MSPIUserDataTOCElements& userDataTOCElements,
                                           int64_t* mspResourceMaxId)
    : HNMSPIObjectMapperBase(mapper), userDataTOCElements_(userDataTOCElements), mspResourceMaxId_(mspResourceMaxId)
{
}

Ref<HNMSPCXMLElement> HNMSPIResourceMapper::newResourceFromMSPResource(HNMSPIXQuery& resource)
{
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName("resource");
    std::optional<std::string> uid = mspiString(resource, "UID");
    mspiAssert(uid.has_value(), "Failed to get UID from Resource.");
    mspResourceUID_ = std::strtoll(uid->c_str(), nullptr, 10);
    element->setAttributeWithName("id", mapper_.idMapper()->resourceIdFromMspdiUID(*uid));
    if (mspResourceUID_ > 0 && mspResourceUID_ > *mspResourceMaxId_)
        *mspResourceMaxId_ = mspResourceUID_;

    if (std::optional<std::string> name = mspiString(resource, "Name"))
        element->addChildElementWithName("name", *name);

    int64_t type = mspiInt(resource, "Type").value_or(1);
    mspiAssert(type == 0 || type == 1, mspiFormat("Invalid value of 'Type' in 'Resource': '%ld'.", long(type)));
    bool staff = false;
    bool material = false;
    bool costResource = false;
    if (mapper_.mspSaveVersion() >= kMSPDIVersion_2007 && mspiBool(resource, "IsCostResource").value_or(false)) {
        element->addChildElementWithName("type", "Material");
        material = costResource = true;
    } else if (type == 1) {
        element->addChildElementWithName("type", "Staff");
        staff = true;
    } else {
        element->addChildElementWithName("type", "Material");
        material = true;
    }

    if (std::optional<std::string> notes = mspiString(resource, "Notes"))
        if (Ref<HNMSPCXMLElement> note = HNMSPINoteMapper().newNoteFromMSPNotes(*notes))
            element->addChild(note);

    MSPICustomFieldValues values = mspiCustomFieldValues(resource);
    if (!values.empty()) {
        HNMSPIUserDataMapper userDataMapper(userDataTOCElements_);
        if (Ref<HNMSPCXMLElement> userData = userDataMapper.newUserDataFromDictionary(values))
            element->addChild(userData);
        userDataChanged_ = userDataMapper.setUserDataTOCElementsForTag(std::string("resource-user-data-keys"), values);
    }

    std::optional<double> costPerUse = costResource ? std::optional<double>(100) : mspiFloat(resource, "CostPerUse");
    if (costPerUse)
        element->addChildElementWithName("cost-per-use", mspiFormat("%0.2f", *costPerUse / 100));
    if (std::optional<std::string> rate = mspiString(resource, "StandardRate"))
        element->addChildElementWithName("cost-per-hour", *rate);

    if (staff) {
        element->addChildElementWithName("units-available",
                                         mspiFormat("%f", mspiFloat(resource, "MaxUnits").value_or(1.0)));
    } else if (material) {
        if (std::optional<int64_t> resourceUID = mspiInt(resource, "UID")) {
            double sum = 0;
            Error error;
            for (const Value& units : mapper_.mspProjectQuery().objectsForXQuery(
                     mspiFormat("Assignments/Assignment[ResourceUID=%ld]/Units", long(*resourceUID)), &error)) {
                if (units.isString())
                    sum += std::strtod(units.stringValue().c_str(), nullptr);
                else if (units.type() == Value::Type::Real || units.type() == Value::Type::Integer)
                    sum += units.doubleValue();
            }
            element->addChildElementWithName("units-available", mspiFormat("%f", sum));
        }
    }

    std::optional<int64_t> calendarUID = mspiInt(resource, "CalendarUID");
    if (calendarUID && *calendarUID >= 0) {
        Error error;
        Value calendarValue = mapper_.mspProjectQuery().singleObjectForXQuery(
            mspiFormat("Calendars/Calendar[UID=%ld]", long(*calendarUID)), &error);
        Ref<HNMSPISingleCalendarReader> calendar = xqObjectAs<HNMSPISingleCalendarReader>(calendarValue);
        if (calendar) {
            std::vector<MPPAvailabilityPeriod> availability;
            if (HNMSPISingleResourceReader* reader = dynamic_cast<HNMSPISingleResourceReader*>(&resource)) {
                Error availabilityError;
                reader->resourceAvailability(&availability, &availabilityError);
            }
            Ref<HNMSPCXMLElement> schedule =
                HNMSPICalendarMapper(mapper_).newScheduleFromMSPCalendar(*calendar, &availability);
            if (schedule) {
                size_t position = 0;
                for (const Ref<HNMSPCXMLNode>& child : schedule->children()) {
                    if (child->kind() != HNMSPCXMLElementKind || child->name() != "schedule-day")
                        break;
                    ++position;
                }
                if (std::optional<std::string> from = mspiString(resource, "AvailableFrom"); from && !from->empty())
                    if (std::optional<std::string> date = HNMSPIDateTimeUtilities::mspdiToZklxDateTime(*from))
                        schedule->insertChildElementWithName("schedule-start", *date, position++);
                if (std::optional<std::string> to = mspiString(resource, "AvailableTo"); to && !to->empty())
                    if (std::optional<std::string> date = HNMSPIDateTimeUtilities::mspdiToZklxDateTime(*to))
                        schedule->insertChildElementWithName("schedule-end", *date, position);
                element->addComment("  Resource Schedule  ");
                element->addChild(schedule);
            }
        }
    }

    if (std::optional<std::string> email = mspiString(resource, "EmailAddress"))
        element->addChildElementWithName("email-address", *email);
    return element;
}

Ref<HNMSPCXMLElement> HNMSPIAssignmentMapper::newAssignmentFromMSPAssignment(HNMSPIXQuery& assignment,
                                                                             const ValueArray& resources)
{
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName("assignment");
    bool costResource = false;
    if (std::optional<std::string> resourceUID = mspiString(assignment, "ResourceUID")) {
        element->setAttributeWithName("idref", mapper_.idMapper()->resourceIdFromMspdiUID(*resourceUID));
        int64_t uid = std::strtoll(resourceUID->c_str(), nullptr, 10);
        for (const Value& value : resources)
            if (Ref<HNMSPISingleResourceReader> resource = xqObjectAs<HNMSPISingleResourceReader>(value))
                if (resource->uid() == uid)
                    costResource = mspiBool(*resource, "IsCostResource").value_or(false);
    }
    std::optional<double> amount = mspiFloat(assignment, costResource ? "Cost" : "Units");
    if (amount && *amount >= 0)
        element->setAttributeWithName("units", mspiFormat("%f", *amount));
    return element;
}

} // namespace zk
