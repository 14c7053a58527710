#pragma once
// Dependencies as short texts: one link as "<task number><kind><lead>"
// ("12", "4SS", "1.2.3FF+2d", "7SF-25%"), and a task's list of links as such
// items joined by ", ". The task number is the task's outline number, or its
// running number when the project uses flat numbering; the kind's initials
// are left out for finish to start.
//
// Reading gives ghost links (not inserted into the plan) with one end set:
// the task named, as prerequisite or (when showing dependents) as dependent.
// The caller connects the real links from them.
//
// Main thread only.

#include "Platform/Foundation/Formatter.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKDependency;
class ZKScenario;
class ZKTask;

class ZKDependencyFormatter : public Formatter {
public:
    explicit ZKDependencyFormatter(ZKScenario* scenario = nullptr) { setScenario(scenario); }

    // The scenario whose tasks the numbers name; not owned (it outlives the
    // formatter).
    ZKScenario* scenario() const { return scenario_; }
    void setScenario(ZKScenario* scenario) { scenario_ = scenario; }
    // False: the prerequisite end of each link is shown and read; true: the
    // dependent end.
    bool showingDependents() const { return showingDependents_; }
    void setShowingDependents(bool showing) { showingDependents_ = showing; }

    // The localized initials of a kind 0...3 ("SS", "SF", "FS", "FF"); ""
    // for any other value.
    static std::string localizedInitialsForDependencyKind(int32_t kind);

    // The text of a link (a ZKDependency object value); "" for any other
    // value.
    std::string stringForObjectValue(const Value& value) const override;
    // One ghost link. Fails, without an error text, when the text does not
    // begin with a task number, names no task, or has a lead that is neither
    // a percentage nor a duration the project's duration formatter reads.
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override;
    // The same reading with the link as it is.
    Ref<ZKDependency> dependencyForString(std::string_view string) const;
    // True exactly when the text reads as a link.
    bool isPartialStringValid(std::string_view partialString, std::string* newEditingString,
                              std::string* errorDescription) const;

    // The task a number text names in the scenario: with flat numbering the
    // leading integer ("1.2" is task 1), otherwise the outline number. Null
    // when there is none; the root task is never named.
    Ref<ZKTask> taskFromIDString(std::string_view idString) const;

    // A formatter for the same scenario and end.
    Ref<ZKDependencyFormatter> copy() const;

private:
    ZKScenario* scenario_ = nullptr;
    bool showingDependents_ = false;
};

class ZKDependenciesFormatter : public Formatter {
public:
    // A new item formatter for the same scenario.
    explicit ZKDependenciesFormatter(ZKScenario* scenario = nullptr);

    ZKScenario* scenario() const { return scenario_; }
    // The item formatter (callers set showingDependents on it); never null.
    const Ref<ZKDependencyFormatter>& dependencyFormatter() const { return dependencyFormatter_; }
    void setDependencyFormatter(Ref<ZKDependencyFormatter> formatter);

    // The items' texts joined by ", "; "" for an empty array and for a value
    // that is not an array.
    std::string stringForObjectValue(const Value& value) const override;
    std::string stringForDependencies(const std::vector<Ref<ZKDependency>>& dependencies) const;
    // An array of ghost links in text order; pieces between commas that do
    // not read are dropped. Always succeeds.
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override;
    std::vector<Ref<ZKDependency>> dependenciesForString(std::string_view string) const;
    // Always true; hands the partial text back as the new editing text.
    bool isPartialStringValid(std::string_view partialString, std::string* newEditingString,
                              std::string* errorDescription) const;

    // A copy with a copy of the item formatter.
    Ref<ZKDependenciesFormatter> copy() const;

private:
    ZKScenario* scenario_ = nullptr;
    Ref<ZKDependencyFormatter> dependencyFormatter_;
};

} // namespace zk
