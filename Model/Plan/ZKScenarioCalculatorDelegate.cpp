// The scenario as the formula calculator's delegate for its tasks.

#include "Calc/VCCalculator.h"
#include "Calc/VCCalculatorTypes.h"
#include "Calc/VCFunction.h"
#include "Calc/VCTimeSpan.h"
#include "Model/Formatting/ZKCalcFormatterAdapters.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"

#include <charconv>
#include <string_view>

namespace zk {

namespace {

Ref<ZKTask> taskOfContext(const Value& context)
{
    return context.isObject() ? dynamicRefCast<ZKTask>(context.objectValue()) : nullptr;
}

// Columns whose values are time spans in seconds, although they read as
// plain numbers.
bool isTimeSpanIdentifier(std::string_view identifier)
{
    for (const char* spanIdentifier :
         {ZKTime, ZKStartVariance, ZKEndVariance, ZKEffort, ZKEffortRemaining, ZKEffortDone, ZKMinEffortEstimate,
          ZKExpectedEffortEstimate, ZKMaxEffortEstimate, ZKFreeSlack, ZKTotalSlack}) {
        if (identifier == spanIdentifier)
            return true;
    }
    return false;
}

// The effort columns' keys, which the task class does not answer yet: the
// value as a number, nothing for a milestone. Used only when the task's own
// key-value lookup has no value for the key.
Value effortNumberForKey(const ZKTask& task, std::string_view key)
{
    if (task.isMilestone())
        return {};
    if (key == "effortNumber")
        return Value(task.effort());
    if (key == "effortDoneNumber")
        return Value(task.effortDone());
    if (key == "effortRemainingNumber")
        return Value(task.effort() - task.effortDone());
    return {};
}

std::string shortestText(double number)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

} // namespace

std::optional<std::string> ZKScenario::typeForReference(const std::string& reference, const Value& inObjectContext)
{
    if (std::optional<std::string> key = ZKTask::keyForLocalizedColumnTitle(reference)) {
        if (isTimeSpanIdentifier(ZKTask::identifierForKey(*key)))
            return std::string(VCCalculatorTimeSpanType);
    }
    Value value = valueForReference(reference, inObjectContext);
    if (value.isNumber())
        return std::string(VCCalculatorNumberType);
    if (value.isString())
        return std::string(VCCalculatorStringType);
    if (value.isDate())
        return std::string(VCCalculatorDateType);
    return std::nullopt;
}

Value ZKScenario::valueForReference(const std::string& reference, const Value& inObjectContext)
{
    Ref<ZKTask> task = taskOfContext(inObjectContext);
    if (!task)
        return {};
    if (std::optional<std::string> key = ZKTask::keyForLocalizedColumnTitle(reference)) {
        Value value = task->valueForKey(*key);
        if (value.isNull())
            value = effortNumberForKey(*task, *key);
        return value.isNull() ? Value(std::string()) : value;
    }
    ZKProject* plan = project();
    if (plan && plan->taskUserDataKeySet().contains(reference))
        return Value(task->userDataForKey(reference));
    return {};
}

void ZKScenario::setValue(const Value& value, const std::string& forReference, const Value& inObjectContext)
{
    Ref<ZKTask> task = taskOfContext(inObjectContext);
    if (!task)
        return;
    // The value's text, written so that the formatters the calculator uses
    // read it back.
    std::string text;
    switch (value.type()) {
    case Value::Type::String:
        text = value.stringValue();
        break;
    case Value::Type::Bool:
        text = value.boolValue() ? "1" : "0";
        break;
    case Value::Type::Integer:
        text = std::to_string(value.integerValue());
        break;
    case Value::Type::Real:
        text = shortestText(value.doubleValue());
        break;
    case Value::Type::Date:
        text = dateFormatterForCalculator(nullptr)->stringForObjectValue(value);
        break;
    case Value::Type::Object:
        if (dynamic_cast<const VCTimeSpan*>(value.objectValue().get()))
            text = timeSpanFormatterForCalculator(nullptr)->stringForObjectValue(value);
        break;
    default:
        break;
    }
    task->setUserData(text.empty() ? std::nullopt : std::optional<std::string>(std::move(text)), forReference);
}

std::optional<std::string> ZKScenario::watchedKeyForReference(const std::string& reference)
{
    if (std::optional<std::string> key = ZKTask::keyForLocalizedColumnTitle(reference))
        return key;
    ZKProject* plan = project();
    if (plan && plan->taskUserDataKeySet().contains(reference))
        return reference;
    return std::nullopt;
}

Ref<VCTimeSpanFormatter> ZKScenario::timeSpanFormatterForCalculator(VCCalculator*)
{
    ZKProject* plan = project();
    if (!plan)
        return VCFunction::defaultTimeSpanFormatter();
    return make<ZKCalcTimeSpanFormatter>(plan);
}

Ref<VCDateFormatter> ZKScenario::dateFormatterForCalculator(VCCalculator*)
{
    return VCFunction::defaultDateFormatter();
}

void ZKScenario::addObserver(VCCalculator* observer, const std::string& forKeyPath, const Ref<Object>& ofObject)
{
    auto* observed = dynamic_cast<VFObject*>(ofObject.get());
    if (!observer || !observed)
        return;
    // The calculator outlives its observations (it removes them before it
    // goes); the object is held weakly so that observing keeps nothing alive.
    Weak<Object> weakObject(ofObject);
    KeyValueObserverToken token = observed->addObserver(
        [observer, weakObject, keyPath = forKeyPath](const KeyValueChangeInfo& change) {
            if (change.isPrior)
                return;
            if (Ref<Object> object = weakObject.lock())
                observer->observeValueForKeyPath(keyPath, object);
        },
        forKeyPath);
    calculatorObservations_[{observer, forKeyPath, ofObject.get()}].push_back(token);
}

void ZKScenario::removeObserver(VCCalculator* observer, const std::string& forKeyPath, const Ref<Object>& ofObject)
{
    auto it = calculatorObservations_.find({observer, forKeyPath, ofObject.get()});
    if (it == calculatorObservations_.end())
        return;
    if (auto* observed = dynamic_cast<VFObject*>(ofObject.get()))
        observed->removeObserver(it->second.back());
    it->second.pop_back();
    if (it->second.empty())
        calculatorObservations_.erase(it);
}

} // namespace zk
