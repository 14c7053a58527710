// The texts that columns, exporters, report templates and scripts show for
// task and resource attribute values, and setting attributes by identifier.
// The scenario answers them because only it knows the project's currency and
// effort formatters and the formatters its task attributes make.

#include "Model/Plan/ZKScenario.h"

#include "Model/Formatting/ZKAssignedAmountFormatter.h"
#include "Model/Formatting/ZKCostFormatter.h"
#include "Model/Formatting/ZKIdentityFormatter.h"
#include "Model/Formatting/ZKPercentageFormatter.h"
#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKProjectItemAttribute.h"
#include "Model/Plan/ZKProjectItemAttributeSet.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <cmath>

namespace zk {

namespace {

std::string describe(const Value& value)
{
    return ZKIdentityFormatter::identity()->stringForObjectValue(value);
}

// A note's text: a string as it is, a note's text storage by its text.
std::string plainText(const Value& value)
{
    if (value.isString())
        return value.stringValue();
    if (value.isObject()) {
        if (auto* text = dynamic_cast<ZKTextStorage*>(value.objectValue().get()))
            return text->string();
    }
    return describe(value);
}

// The number of elements of a list value as "%ld"; "" for none.
std::string countText(const Value& value)
{
    size_t count = 0;
    if (value.isArray())
        count = value.arrayValue().size();
    else if (value.isDictionary())
        count = value.dictionaryValue().size();
    return count == 0 ? std::string() : std::to_string(count);
}

// Amounts in the project's selected currency; a plain decimal number while
// no currency is chosen. Anything but a number shows nothing.
std::string currencyText(const Value& value, const ZKProject* project)
{
    if (!value.isNumber())
        return {};
    if (project && project->selectedCurrency())
        return project->selectedCurrency()->displayFormatter().stringForObjectValue(value.doubleValue());
    static const Ref<ZKCostFormatter> decimal = make<ZKCostFormatter>();
    return decimal->stringForObjectValue(value.doubleValue());
}

// A ratio as the user's locale writes a decimal number.
std::string decimalText(const Value& value)
{
    if (!value.isNumber())
        return {};
    static const Ref<ZKCostFormatter> decimal = [] {
        Ref<ZKCostFormatter> formatter = make<ZKCostFormatter>();
        formatter->setMaximumFractionDigits(15);
        return formatter;
    }();
    return decimal->stringForObjectValue(value.doubleValue());
}

} // namespace

std::string ZKScenario::stringValueForObjectValue(const Value& value, std::string_view ofIdentifier,
                                                  const ZKTask& ofTask) const
{
    (void)ofTask;
    const std::string_view identifier = ofIdentifier;
    // An estimate with no end in sight (money spent, nothing earned) is
    // infinite or not a number; a column shows no figure for it.
    if (identifier.starts_with("ev_") && value.isNumber() && !std::isfinite(value.doubleValue()))
        return {};
    if (identifier == ZKTask::ZKTaskEarnedValue_CVP || identifier == ZKTask::ZKTaskEarnedValue_SVP)
        return make<ZKPercentageFormatter>()->stringForObjectValue(value);
    if (identifier == ZKTask::ZKTaskEarnedValue_CPI || identifier == ZKTask::ZKTaskEarnedValue_SPI ||
        identifier == ZKTask::ZKTaskEarnedValue_TCPI)
        return decimalText(value);
    if (identifier.starts_with("ev_"))
        return currencyText(value, project());
    if (identifier == ZKNoteContents)
        return plainText(value);
    if (identifier == ZKViolations || identifier == ZKAttachments)
        return countText(value);
    if (identifier == ZKStatus) {
        if (!value.isDictionary())
            return {};
        const ValueDictionary& status = value.dictionaryValue();
        const auto statusEntry = status.find(ZKStatus);
        if (statusEntry == status.end() || !statusEntry->second.isNumber() || statusEntry->second.integerValue() == 0)
            return {};
        const auto abridged = status.find(ZKAbridgedStatusKey);
        return abridged == status.end() ? std::string() : describe(abridged->second);
    }
    if (identifier == "taskType")
        return ZKTask::displayStringForTaskType(uint64_t(value.isNumber() ? value.integerValue() : 0));
    if (identifier == "resourceAssignmentType")
        return ZKTask::displayStringForResourceAssignmentType(int32_t(value.isNumber() ? value.integerValue() : 0));
    if (identifier == ZKTask::ZKNoEarlierThanConstrainedTaskEnd ||
        identifier == ZKTask::ZKNoLaterThanConstrainedTaskEnd)
        return localizedModelText(value.isNumber() && value.integerValue() != 0 ? "End" : "Start");
    if (Ref<ZKProjectItemAttribute> attribute = ZKTask::attributes().attributeWithIdentifier(identifier)) {
        // The makers take the scenario to read its calendar and project;
        // they do not change it.
        Ref<Formatter> formatter = attribute->formatterForScenario()(const_cast<ZKScenario*>(this));
        return formatter ? formatter->stringForObjectValue(value) : std::string();
    }
    return describe(value);
}

std::string ZKScenario::stringValueForObjectValue(const Value& value, std::string_view ofIdentifier,
                                                  const ZKResource& ofResource) const
{
    const std::string_view identifier = ofIdentifier;
    if (identifier == ZKTotalNumber)
        return make<ZKAssignedAmountFormatter>()->stringForObjectValue(value);
    if (identifier == ZKEfficiency)
        return make<ZKPercentageFormatter>()->stringForObjectValue(value);
    if (identifier == ZKCostPerUse || identifier == ZKCostPerHour || identifier == ZKResourceTotalCost)
        return currencyText(value, project());
    if (identifier == ZKNotes || identifier == ZKNoteContents)
        return plainText(value);
    if (identifier == ZKResourceTotalHours) {
        if (const ZKProject* p = project())
            return p->sharedEffortFormatter().stringForObjectValue(value);
        return describe(value);
    }
    if (identifier == ZKAttachments)
        return countText(value);
    if (identifier == ZKResourceTypeIdentifier) {
        Ref<ZKResourceType> type = ofResource.resourceType();
        return type ? type->localizedName() : std::string();
    }
    return describe(value);
}

void ZKScenario::setObjectValue(const Value& value, std::string_view forIdentifier, ZKTask& ofTask)
{
    ofTask.setValue(value, ZKTask::keyForIdentifier(forIdentifier));
}

void ZKScenario::setObjectValue(const Value& value, std::string_view forIdentifier, ZKResource& ofResource)
{
    ofResource.setValue(value, forIdentifier);
}

} // namespace zk
