// What a resource answers by attribute identifier, which of its keys change
// tracking records, and how their changes are titled and shown.

#include "Model/Plan/ZKResource.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDDifference.h"
#include "Platform/Foundation/StringTable.h"

namespace zk {

const char* const ZKResourceName = "Resource";
const char* const ZKResourceTypeString = "Resource Type";
const char* const ZKResourceImageString = "Resource Image";
const char* const ZKTotalNumber = "#";
const char* const ZKEfficiency = "Efficiency";
const char* const ZKCostPerUse = "Cost/Use";
const char* const ZKCostPerHour = "Cost/Hour";
const char* const ZKResourceTotalCost = "Total Cost";
const char* const ZKResourceTypeIdentifier = "Type";
const char* const ZKResourceTotalUses = "Total Uses";
const char* const ZKResourceTotalHours = "Total Hours";
const char* const ZKCustomWeek = "Custom Work Week";
const char* const ZKScheduleException = "Schedule Exception";
const char* const ZKResourceLevel = "Resource Level";

Value ZKResource::valueForUndefinedKey(std::string_view key) const
{
    if (key == ZKResourceName)
        return Value(name_);
    if (key == ZKResourceTypeString) {
        Ref<ZKResourceType> type = resourceType();
        return type ? Value(type->archiveName()) : Value();
    }
    if (key == ZKResourceImageString)
        return Value(std::string());  // no picture until the card link exists
    if (key == ZKUniqueID)
        return Value(static_cast<long long>(objectId()));
    if (key == ZKTotalNumber)
        return Value(unitsAvailable());
    if (key == ZKNoteContents)
        return ZKProjectItem::valueForUndefinedKey(key);
    if (key == ZKEfficiency)
        return Value(efficiency());
    if (key == ZKCostPerUse)
        return Value(costPerUse());
    if (key == ZKCostPerHour)
        return Value(costPerHour());
    // Custom data wins over the built-in identifiers below.
    if (!key.empty() && userDataKeySet().contains(key))
        return Value(userDataForKey(key));
    if (key == ZKResourceTotalCost)
        return Value(currentTotalCost());
    if (key == ZKResourceTypeIdentifier) {
        Ref<ZKResourceType> type = resourceType();
        return type ? Value(Ref<Object>(type.get())) : Value();
    }
    if (key == ZKResourceTotalUses)
        return Value(static_cast<long long>(totalAssignments()));
    if (key == ZKResourceTotalHours)
        return Value(totalHours());
    if (key == ZKCustomWeek)
        return Value(hasCustomNormalSchedule());
    if (key == ZKScheduleException)
        return Value(hasScheduleExceptions());
    if (key == ZKAttachments) {
        ValueArray list;
        for (const auto& attachment : attachments())
            list.push_back(Value(Ref<Object>(attachment.get())));
        return Value(std::move(list));
    }
    if (key == ZKResourceLevel)
        return Value(level());
    // Sums over the assignments: nothing assigned gives 0 for the sums, no
    // dates and no completion.
    if (key == ZKAssignmentCost || key == ZKTime)
        return Value(0.0);
    if (key == ZKStartDate || key == ZKEndDate || key == ZKCompleted)
        return Value();
    return ZKProjectItem::valueForUndefinedKey(key);
}

void ZKResource::setValueForUndefinedKey(const Value& value, std::string_view key)
{
    if (key == ZKResourceName) {
        setValue(value, "name");
        return;
    }
    ZKProjectItem::setValueForUndefinedKey(value, key);
}

void ZKResource::setNilValueForKey(std::string_view key)
{
    if (key == "costPerUse" || key == "costPerHour" || key == "unitsAvailable" || key == "efficiency")
        return;
    ZKProjectItem::setNilValueForKey(key);
}

ZKValueClass ZKResource::valueClassForIdentifier(std::string_view identifier) const
{
    // The units are answered as a plain number until assigned-units values
    // exist; the type identifier answers the type object, left to the base.
    static const KeySet numbers{ZKTotalNumber,       ZKCostPerUse,         ZKCostPerHour, ZKResourceTotalCost,
                                ZKResourceTotalUses, ZKResourceTotalHours, ZKEfficiency,  ZKCustomWeek,
                                ZKScheduleException};
    if (numbers.contains(identifier))
        return ZKValueClass::Number;
    return ZKProjectItem::valueClassForIdentifier(identifier);
}

ZKObject::KeySet ZKResource::baseAttributeIdentifiers() const
{
    KeySet keys = ZKProjectItem::baseAttributeIdentifiers();
    keys.insert({"name", "emailAddress", "startOfSchedule", "endOfSchedule", "timeOffString", "overtimeString",
                 "otherCalendarsDict", "standardHoursString", "resourceTypeRank"});
    return keys;
}

ZKObject::KeySet ZKResource::nonGroupAttributeIdentifiers() const
{
    return {"unitsAvailable", "efficiency", "costPerUse", "costPerHour"};
}

std::string ZKResource::identifierForAttributeKey(std::string_view key)
{
    static const std::map<std::string, std::string, std::less<>> identifiers{
        {"unitsAvailable", ZKTotalNumber},
        {"efficiency", ZKEfficiency},
        {"costPerUse", ZKCostPerUse},
        {"costPerHour", ZKCostPerHour},
        {"resourceTypeRank", ZKResourceTypeIdentifier},
    };
    auto it = identifiers.find(key);
    return it == identifiers.end() ? std::string(key) : it->second;
}

const ZKObject::KeySet* ZKResource::changeTrackingNondescriptiveAttributeKeys() const
{
    static const KeySet keys = [this] {
        KeySet all = *ZKProjectItem::changeTrackingNondescriptiveAttributeKeys();
        all.insert({"timeOffString", "overtimeString", "otherCalendarsDict", "standardHoursString"});
        return all;
    }();
    return &keys;
}

std::string ZKResource::changeTrackingTitleForAttribute(std::string_view key) const
{
    if (key == "timeOffString")
        return localizedModelText("Time Off");
    if (key == "overtimeString")
        return localizedModelText("Overtime");
    if (key == "otherCalendarsDict")
        return localizedModelText("Subscribed Calendars");
    if (key == "standardHoursString")
        return localizedModelText("Normal Work Week");
    if (key == "unitsAvailable")
        return localizedModelText("Units");
    return ZKProjectItem::changeTrackingTitleForAttribute(identifierForAttributeKey(key));
}

std::string ZKResource::changeTrackingDescriptionOfDeletion(const VDInsertDifference& difference) const
{
    return difference.insertionValueForAttributeKey("name").stringValue();
}

bool ZKResource::shouldShowDifference(const VDDifference& difference, const VDChangeSet& fromChangeSet) const
{
    if (difference.isAttributeDifference()) {
        const std::string& key = static_cast<const VDAttributeDifference&>(difference).attributeKey();
        if (key != "resourceTypeRank") {
            for (const auto& other : fromChangeSet.differences()) {
                if (other->isAttributeDifference()
                    && static_cast<const VDAttributeDifference&>(*other).attributeKey() == "resourceTypeRank")
                    return false;
            }
        }
        if (key == "isGroup")
            return false;
    }
    return ZKProjectItem::shouldShowDifference(difference, fromChangeSet);
}

} // namespace zk
