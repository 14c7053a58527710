#include "Model/Formatting/ZKAssignedAmountFormatter.h"

#include "Model/Plan/ZKAssignedUnitsValue.h"
#include "Model/Plan/ZKObject.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>


namespace zk {

namespace {

const ZKAssignedUnitsValue* unitsValue(const Value& value)
{
    if (!value.isObject())
        return nullptr;
    return dynamic_cast<const ZKAssignedUnitsValue*>(value.objectValue().get());
}

} // namespace

struct ZKAssignedAmountFormatter::DecimalFormat {
    std::unique_ptr<icu::NumberFormat> format;
};

ZKAssignedAmountFormatter::ZKAssignedAmountFormatter() : decimal_(std::make_unique<DecimalFormat>())
{
    UErrorCode status = U_ZERO_ERROR;
    decimal_->format.reset(icu::NumberFormat::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !decimal_->format) {
        logError("assigned amount formatter: no decimal format for the default locale");
        status = U_ZERO_ERROR;
        decimal_->format.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), status));
    }
    ZK_ASSERT(U_SUCCESS(status) && decimal_->format);
}

ZKAssignedAmountFormatter::~ZKAssignedAmountFormatter() = default;

std::string ZKAssignedAmountFormatter::unitsString(double units) const
{
    if (editingAsPercentage_)
        return percentageString(units);
    icu::UnicodeString text;
    decimal_->format->format(units, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string ZKAssignedAmountFormatter::stringForObjectValue(const Value& value) const
{
    const ZKAssignedUnitsValue* units = unitsValue(value);
    if (!units) {
        editingAsPercentage_ = true;
        return ZKPercentageFormatter::stringForObjectValue(value);
    }
    editingAsPercentage_ = units->asPercentage();
    if (!units->hasTotal())
        return unitsString(units->unitsValue());
    return formatLocalized(localizedString("%@ out of %@", "ZarvikModel"),
                           {unitsString(units->unitsValue()), unitsString(units->totalValue())});
}

std::string ZKAssignedAmountFormatter::editingStringForObjectValue(const Value& value) const
{
    const ZKAssignedUnitsValue* units = unitsValue(value);
    if (!units) {
        editingAsPercentage_ = true;
        return ZKPercentageFormatter::editingStringForObjectValue(value);
    }
    editingAsPercentage_ = units->asPercentage();
    return unitsString(units->unitsValue());
}

bool ZKAssignedAmountFormatter::getObjectValue(Value* obj, std::string_view forString,
                                               std::string* errorDescription) const
{
    if (editingAsPercentage_) {
        float percentage = 0;
        if (!parsePercentage(forString, &percentage, errorDescription))
            return false;
        if (obj)
            *obj = Value(Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(double(percentage), 0, true)));
        return true;
    }
    // The locale's decimal separator is read too, so that a value shown as
    // "2,5" reads back as 2.5 rather than 2.
    const float units = float(leadingNumber(forString).value_or(0));
    if (obj)
        *obj = Value(Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(double(units), 0, false)));
    return true;
}

Value ZKAssignedAmountFormatter::stepped(const Value& value, double step) const
{
    const ZKAssignedUnitsValue* units = unitsValue(value);
    const double current = double(float(units ? units->unitsValue() : value.doubleValue()));
    return Value(Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(current + step, 0, editingAsPercentage_)));
}

Value ZKAssignedAmountFormatter::stepUpValue(const Value& value) const
{
    return stepped(value, editingAsPercentage_ ? 0.01 : 1.0);
}

Value ZKAssignedAmountFormatter::largeStepUpValue(const Value& value) const
{
    return stepped(value, editingAsPercentage_ ? 0.1 : 10.0);
}

Value ZKAssignedAmountFormatter::stepDownValue(const Value& value) const
{
    return stepped(value, editingAsPercentage_ ? -0.01 : -1.0);
}

Value ZKAssignedAmountFormatter::largeStepDownValue(const Value& value) const
{
    return stepped(value, editingAsPercentage_ ? -0.1 : -10.0);
}

} // namespace zk
