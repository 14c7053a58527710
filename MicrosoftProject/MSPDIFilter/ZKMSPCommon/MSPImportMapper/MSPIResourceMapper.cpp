#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIResourceMapper.h"

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIExtendedAttributes.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPICalendarMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cstdlib>

namespace zk {

Ref<HNMSPCXMLElement> MSPIResourceMapper::newResourceFromMSPResource(HNMSPCXMLElement& resource)
{
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName("resource");
    if (!mspQueryText(resource, "UID"))
        mspiFailure("Failed to get UID from Resource.");
    mspResourceUID_ = mspQueryInt(resource, "UID").value_or(0);
    std::string uidText = std::to_string(mspResourceUID_);
    element->setAttributeWithName("id", mapper_.idMapper().resourceIdFromMspdiUID(uidText));
    if (mspResourceUID_ > 0 && mspResourceUID_ > mapper_.mspResourceMaxId())
        mapper_.mspResourceMaxId() = mspResourceUID_;

    std::optional<std::string> name = mspQueryText(resource, "Name");
    logInfo(mspFormat("  Mapping Resource UID=%s  name='%s' ...", uidText.c_str(), name.value_or("").c_str()));
    if (name)
        element->addChildElementWithName("name", *name);

    int64_t type = mspQueryInt(resource, "Type").value_or(1);
    if (type != 0 && type != 1)
        mspiFailure(mspFormat("Invalid value of 'Type' in 'Resource': '%ld'.", long(type)));
    bool staff = false;
    bool material = false;
    if (mapper_.mspSaveVersion() >= kMSPDIVersion_2007 && mspQueryBool(resource, "IsCostResource").value_or(false)) {
        element->addChildElementWithName("type", "Material");
        material = true;
    } else if (type == 1) {
        element->addChildElementWithName("type", "Staff");
        staff = true;
    } else {
        element->addChildElementWithName("type", "Material");
        material = true;
    }

    if (std::optional<std::string> notes = mspQueryText(resource, "Notes"))
        element->addChild(MSPINoteMapper::newNoteFromMSPNotes(*notes));

    MSPIUserDataDictionary values = mapper_.extendedAttributes().newDictionaryWithMSPExtendedAttributes(resource);
    if (!values.empty()) {
        MSPIUserDataMapper userDataMapper(mapper_.userDataTOCElements());
        if (Ref<HNMSPCXMLElement> userData = userDataMapper.newUserDataFromDictionary(values))
            element->addChild(userData);
        userDataChanged_ = userDataMapper.setUserDataTOCElementsForTag("resource-user-data-keys", values);
    }

    if (std::optional<double> costPerUse = mspQueryFloat(resource, "CostPerUse"))
        element->addChildElementWithName("cost-per-use", mspFormat("%0.2f", *costPerUse / 100));
    if (std::optional<std::string> rate = mspQueryText(resource, "StandardRate"))
        element->addChildElementWithName("cost-per-hour", *rate);

    if (staff) {
        element->addChildElementWithName("units-available",
                                         mspFormat("%f", mspQueryFloat(resource, "MaxUnits").value_or(1.0)));
    } else if (material) {
        double sum = 0;
        for (const Ref<HNMSPCXMLElement>& units : mspElements(mapper_.mspProject().objectsForXQuery(
                 mspFormat("Assignments/Assignment[ResourceUID=%lld]/Units", static_cast<long long>(mspResourceUID_)),
                 nullptr)))
            sum += std::strtod(units->stringValue().value_or("0").c_str(), nullptr);
        element->addChildElementWithName("units-available", mspFormat("%f", sum));
    }

    std::optional<int64_t> calendarUID = mspQueryInt(resource, "CalendarUID");
    if (calendarUID && *calendarUID >= 0)
        if (Ref<HNMSPCXMLElement> calendar = mspElement(mapper_.mspProject().singleObjectForXQuery(
                mspFormat("Calendars/Calendar[UID=%lld]", static_cast<long long>(*calendarUID)), nullptr))) {
            MSPICalendarMapper calendarMapper(mapper_);
            if (Ref<HNMSPCXMLElement> schedule = calendarMapper.newScheduleFromMSPCalendar(calendar.get(), resource)) {
                element->addComment("  Resource Schedule  ");
                element->addChild(schedule);
            }
        }

    if (std::optional<std::string> email = mspQueryText(resource, "EmailAddress"))
        element->addChildElementWithName("email-address", *email);
    return element;
}

} // namespace zk
