#include "Model/Formatting/ZKDependencyFormatter.h"

#include "Model/Formatting/ZKTimeSpanFormatter.h"
#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Platform/Foundation/VFCharacterSet.h"
#include "Platform/Foundation/VFStringScanner.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zk {

namespace {

const std::array<std::string, 4>& kindInitials()
{
    static const std::array<std::string, 4> initials = {
        localizedModelText("SS"), localizedModelText("SF"), localizedModelText("FS"), localizedModelText("FF")};
    return initials;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether `text` continues at `at` with `initials`, ignoring ASCII case.
bool continuesWith(std::string_view text, size_t at, std::string_view initials)
{
    if (initials.empty() || text.size() - at < initials.size())
        return false;
    for (size_t i = 0; i < initials.size(); ++i) {
        if (asciiLower(text[at + i]) != asciiLower(initials[i]))
            return false;
    }
    return true;
}

// The leading integer of a text after blanks, as a 32-bit value; nullopt
// when there are no digits or the number does not fit.
std::optional<int32_t> leadingLagInteger(std::string_view text)
{
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos)
        return std::nullopt;
    if (text[at] == '+')
        ++at;
    int32_t value = 0;
    const auto [end, status] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (status != std::errc() || end == text.data() + at)
        return std::nullopt;
    return value;
}

bool fitsCount(float count)
{
    return std::isfinite(count) && std::fabs(count) < 9.2e18f;
}

// The lead duration a span stands for: elapsed time for an elapsed span,
// else working time of its seconds in single precision. Null when a count
// is too large to keep.
Ref<ZKDuration> leadDurationForSpan(const VFTimeSpan& span)
{
    if (span.elapsed()) {
        for (float count : {span.years(), span.months(), span.weeks(), span.days(), span.hours(), span.minutes(),
                            span.seconds()}) {
            if (!fitsCount(count))
                return nullptr;
        }
        return ZKDuration::withElapsed(span);
    }
    const float seconds = span.floatValue();
    return fitsCount(seconds) ? ZKDuration::withWork(double(seconds)) : nullptr;
}

// Reads a lead text with the project's duration formatter: true with the
// duration (null for a text that gives no value), false when it does not
// read.
bool readLeadDuration(const VFTimeSpanFormatter& formatter, std::string_view text, Ref<ZKDuration>* duration)
{
    *duration = nullptr;
    if (const auto* planFormatter = dynamic_cast<const ZKTimeSpanFormatter*>(&formatter)) {
        ZKTimeSpanObjectValue value;
        if (!planFormatter->getObjectValue(&value, text, nullptr))
            return false;
        if (const float* seconds = std::get_if<float>(&value)) {
            if (!fitsCount(*seconds))
                return false;
            *duration = ZKDuration::withWork(double(*seconds));
        } else if (const VFTimeSpan* span = std::get_if<VFTimeSpan>(&value)) {
            *duration = leadDurationForSpan(*span);
            return bool(*duration);
        }
        return true;
    }
    std::optional<VFTimeSpan> span = formatter.timeSpanValueForString(text);
    if (!span)
        return false;
    *duration = leadDurationForSpan(*span);
    return bool(*duration);
}

} // namespace

std::string ZKDependencyFormatter::localizedInitialsForDependencyKind(int32_t kind)
{
    if (kind < ZKDependency::StartToStart || kind > ZKDependency::FinishToFinish)
        return {};
    return kindInitials()[size_t(kind)];
}

std::string ZKDependencyFormatter::stringForObjectValue(const Value& value) const
{
    const auto* dependency = dynamic_cast<const ZKDependency*>(value.objectValue().get());
    if (!dependency)
        return {};
    Ref<ZKTask> task = showingDependents_ ? dependency->dependent() : dependency->prerequisite();
    if (!task)
        return {};
    const ZKProject* project = task->project();
    std::string text = project && project->useFlatNumbering() ? std::to_string(task->numericalOrder())
                                                              : task->positionalIDString();
    if (dependency->dependencyKind() != ZKDependency::FinishToStart)
        text += localizedInitialsForDependencyKind(dependency->dependencyKind());
    text += dependency->leadTimeString();
    return text;
}

Ref<ZKTask> ZKDependencyFormatter::taskFromIDString(std::string_view idString) const
{
    if (!scenario_)
        return nullptr;
    const ZKProject* project = scenario_->project();
    Ref<ZKTask> task;
    if (project && project->useFlatNumbering()) {
        // Number 0 is the root task, which no link may name.
        std::optional<int32_t> number = leadingLagInteger(idString);
        if (number && *number > 0)
            task = scenario_->taskFromNumericalOrder(*number);
    } else {
        task = scenario_->taskFromPositionalID(std::string(idString));
    }
    return task == scenario_->rootTask() ? nullptr : task;
}

Ref<ZKDependency> ZKDependencyFormatter::dependencyForString(std::string_view string) const
{
    VFStringScanner scanner{std::string(string)};
    const std::string& text = scanner.string();

    scanner.skipWhitespace();
    std::optional<std::string> number = scanner.scanCharactersFromSet(VFCharacterSet(".1234567890"));
    if (!number)
        return nullptr;
    Ref<ZKTask> task = taskFromIDString(*number);
    if (!task)
        return nullptr;
    Ref<ZKDependency> dependency = showingDependents_ ? make<ZKDependency>(nullptr, task, ZKDependency::FinishToStart)
                                                      : make<ZKDependency>(task, nullptr, ZKDependency::FinishToStart);

    scanner.skipWhitespace();
    for (int32_t kind = ZKDependency::FinishToFinish; kind >= ZKDependency::StartToStart; --kind) {
        const std::string& initials = kindInitials()[size_t(kind)];
        if (continuesWith(text, scanner.scanLocation(), initials)) {
            scanner.setScanLocation(scanner.scanLocation() + initials.size());
            dependency->setDependencyKind(kind);
            break;
        }
    }

    scanner.skipWhitespace();
    bool negative;
    if (scanner.scanString("-"))
        negative = true;
    else if (scanner.scanString("+"))
        negative = false;
    else
        return dependency; // anything else after the kind is ignored

    const std::string_view lead = std::string_view(text).substr(scanner.scanLocation());
    if (lead.empty())
        return dependency;
    if (lead.back() == '%') {
        std::optional<int32_t> percentage = leadingLagInteger(lead);
        if (!percentage && lead.find_first_of("0123456789") != std::string_view::npos)
            return nullptr; // digits that do not fit
        dependency->setLeadTimePercentage(negative ? -percentage.value_or(0) : percentage.value_or(0));
        return dependency;
    }

    const ZKProject* project = scenario_->project();
    if (!project)
        return nullptr;
    Ref<ZKDuration> duration;
    if (!readLeadDuration(project->sharedDurationFormatter(), lead, &duration))
        return nullptr;
    dependency->setLeadTimeDuration(duration && negative ? duration->reversed() : duration);
    return dependency;
}

bool ZKDependencyFormatter::getObjectValue(Value* obj, std::string_view forString, std::string*) const
{
    Ref<ZKDependency> dependency = dependencyForString(forString);
    if (!dependency)
        return false;
    if (obj)
        *obj = Value(Ref<Object>(dependency));
    return true;
}

bool ZKDependencyFormatter::isPartialStringValid(std::string_view partialString, std::string*, std::string*) const
{
    return bool(dependencyForString(partialString));
}

Ref<ZKDependencyFormatter> ZKDependencyFormatter::copy() const
{
    Ref<ZKDependencyFormatter> formatter = make<ZKDependencyFormatter>(scenario_);
    formatter->setShowingDependents(showingDependents_);
    return formatter;
}

// --- ZKDependenciesFormatter

ZKDependenciesFormatter::ZKDependenciesFormatter(ZKScenario* scenario)
    : scenario_(scenario), dependencyFormatter_(make<ZKDependencyFormatter>(scenario))
{
}

void ZKDependenciesFormatter::setDependencyFormatter(Ref<ZKDependencyFormatter> formatter)
{
    if (formatter)
        dependencyFormatter_ = std::move(formatter);
}

std::string ZKDependenciesFormatter::stringForObjectValue(const Value& value) const
{
    if (!value.isArray())
        return {};
    std::string text;
    bool first = true;
    for (const Value& item : value.arrayValue()) {
        if (!first)
            text += ", ";
        first = false;
        text += dependencyFormatter_->stringForObjectValue(item);
    }
    return text;
}

std::string ZKDependenciesFormatter::stringForDependencies(const std::vector<Ref<ZKDependency>>& dependencies) const
{
    ValueArray items;
    for (const Ref<ZKDependency>& dependency : dependencies)
        items.push_back(Value(Ref<Object>(dependency)));
    return stringForObjectValue(Value(std::move(items)));
}

std::vector<Ref<ZKDependency>> ZKDependenciesFormatter::dependenciesForString(std::string_view string) const
{
    std::vector<Ref<ZKDependency>> dependencies;
    size_t start = 0;
    while (start <= string.size()) {
        size_t comma = string.find(',', start);
        if (comma == std::string_view::npos)
            comma = string.size();
        const std::string_view piece = string.substr(start, comma - start);
        if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
            if (Ref<ZKDependency> dependency = dependencyFormatter_->dependencyForString(piece))
                dependencies.push_back(std::move(dependency));
        }
        start = comma + 1;
    }
    return dependencies;
}

bool ZKDependenciesFormatter::getObjectValue(Value* obj, std::string_view forString, std::string*) const
{
    if (obj) {
        ValueArray items;
        for (Ref<ZKDependency>& dependency : dependenciesForString(forString))
            items.push_back(Value(Ref<Object>(std::move(dependency))));
        *obj = Value(std::move(items));
    }
    return true;
}

bool ZKDependenciesFormatter::isPartialStringValid(std::string_view partialString, std::string* newEditingString,
                                                   std::string*) const
{
    if (newEditingString)
        *newEditingString = std::string(partialString);
    return true;
}

Ref<ZKDependenciesFormatter> ZKDependenciesFormatter::copy() const
{
    Ref<ZKDependenciesFormatter> formatter = make<ZKDependenciesFormatter>(scenario_);
    formatter->setDependencyFormatter(dependencyFormatter_->copy());
    return formatter;
}

} // namespace zk
