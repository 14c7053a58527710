// Dependency links between tasks: kind, lead time, insertion and removal
// with undo, the date limits a link puts on the task at its other end, and
// the links' text forms.

#include "Model/Plan/ZKDependency.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zk {

namespace {

void nameAction(UndoManager* undo, std::string_view name)
{
    if (undo)
        undo->setActionNameIfGrouped(localizedString(name, "ZarvikModel"));
}

// Links of a split chunk belong to its split task.
Ref<ZKTask> linkEnd(const Ref<ZKTask>& task)
{
    if (task && task->isSplitChunk())
        return task->parentTask();
    return task;
}

bool cannotAlignToEnd(const ZKTask& task)
{
    return task.isGroup() || task.isMilestone();
}

const char* const shortKinds[] = {"SS", "SF", "FS", "FF"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the integer at the start of the text after blanks (blanks
// included), and its value, saturated at the 64-bit bounds; 0 when none.
size_t leadingInteger(std::string_view text, int64_t& value)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const size_t signAt = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digitsAt = i;
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = unsigned(text[i] - '0');
        if (magnitude > (uint64_t(INT64_MAX) - digit) / 10)
            saturated = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (i == digitsAt) {
        value = 0;
        return signAt;
    }
    if (saturated)
        value = negative ? INT64_MIN : INT64_MAX;
    else
        value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return i;
}

int64_t integerValue(std::string_view text)
{
    int64_t value = 0;
    leadingInteger(text, value);
    return value;
}

// The number at the start of the text after blanks (sign, digits, point,
// exponent); 0 when there is none. Texts such as "nan" or "inf" are not
// numbers here; a number too large gives an infinity the callers reject.
double doubleValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool digits = false;
    for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); ++i) {
        digits = digits || text[i] != '.';
        number += text[i];
    }
    if (!digits)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        const size_t expDigits = j;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
            exponent += text[j];
        if (j > expDigits)
            number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

// Whole percent from a fraction (0.5 is 50), or none when it does not fit.
std::optional<int32_t> percentageFromFraction(double fraction)
{
    const double percent = std::round(fraction * 100);
    if (!std::isfinite(percent) || percent < double(INT32_MIN) || percent > double(INT32_MAX))
        return std::nullopt;
    return int32_t(percent);
}

// Working seconds, or none when the value is not finite or does not fit.
Ref<ZKDuration> workLead(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18)
        return nullptr;
    return ZKDuration::withWork(seconds);
}

// The percentage as a signed fraction with no rounding: 50 is "+0.5", 29
// "+0.29", -150 "-1.5". For values that six significant digits hold this is
// the "%+g" text; larger ones keep all their digits.
std::string fractionText(int32_t percentage)
{
    const int64_t value = percentage;
    const int64_t magnitude = value < 0 ? -value : value;
    std::string text = (value < 0 ? "-" : "+") + std::to_string(magnitude / 100);
    const int64_t hundredths = magnitude % 100;
    if (hundredths != 0) {
        text += '.';
        text += char('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            text += char('0' + hundredths % 10);
    }
    return text;
}

const VFTimeSpanFormatter* durationFormatterOf(const Ref<ZKTask>& task)
{
    ZKProject* project = task ? task->project() : nullptr;
    return project ? &project->sharedDurationFormatter() : nullptr;
}

} // namespace

ZKDependency::ZKDependency(const Ref<ZKTask>& prerequisite, const Ref<ZKTask>& andDependent, int32_t andKind)
    : nonretainedPrerequisite_(linkEnd(prerequisite)), nonretainedDependent_(linkEnd(andDependent))
{
    storeKind(andKind);
}

Ref<ZKDependency> ZKDependency::dependencyWithPrerequisite(const Ref<ZKTask>& prerequisite,
                                                           const Ref<ZKTask>& andDependent, int32_t andKind)
{
    Ref<ZKDependency> dependency = ghostDependencyWithPrerequisite(prerequisite, andDependent, andKind);
    if (dependency)
        dependency->instantiate();
    return dependency;
}

Ref<ZKDependency> ZKDependency::ghostDependencyWithPrerequisite(const Ref<ZKTask>& prerequisite,
                                                                const Ref<ZKTask>& andDependent, int32_t andKind)
{
    if (!prerequisite || !andDependent)
        return nullptr;
    return make<ZKDependency>(prerequisite, andDependent, andKind);
}

bool ZKDependency::removeDependencyWithPrerequisite(const Ref<ZKTask>& prerequisite, const ZKTask& andDependent)
{
    if (!prerequisite)
        return false;
    const ZKTask::Dependencies& links = prerequisite->dependents();
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        if ((*it)->dependent().get() == &andDependent) {
            Ref<ZKDependency> found = *it;
            found->remove();
            return true;
        }
    }
    return false;
}

// --- Kind

int32_t ZKDependency::dependencyKind() const
{
    return (prerequisiteAlignedToEnd_ ? 2 : 0) + (dependentAlignedToEnd_ ? 1 : 0);
}

void ZKDependency::storeKind(int32_t kind)
{
    if (kind < StartToStart || kind > FinishToFinish)
        return;
    setPrerequisiteAlignedToEnd(kind >= FinishToStart);
    setDependentAlignedToEnd(kind == StartToFinish || kind == FinishToFinish);
}

void ZKDependency::setDependencyKind(int32_t kind)
{
    if (!isValid_) {
        storeKind(kind);
        return;
    }
    Ref<ZKDependency> me = self();
    UndoManager* undo = undoManager();
    registerUndo(undo, me, [me, old = dependencyKind()] { me->setDependencyKind(old); });
    nameAction(undo, "Change Dependency Kind");
    willChangeValueForKey("dependencyKind");
    storeKind(kind);
    didChangeValueForKey("dependencyKind");
}

void ZKDependency::changeLink(const std::function<void()>& store)
{
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    if (!isValid_ || !pre || !dep) {
        store();
        return;
    }
    dep->prerequisiteWillChange(*this);
    store();
    dep->prerequisiteDidChange(*this);
    pre->dependentDidChange(*this);
}

void ZKDependency::setPrerequisiteAlignedToEnd(bool aligned)
{
    if (aligned == prerequisiteAlignedToEnd_)
        return;
    changeLink([&] { prerequisiteAlignedToEnd_ = aligned; });
}

void ZKDependency::setDependentAlignedToEnd(bool aligned)
{
    Ref<ZKTask> dep = dependent();
    if (aligned && dep && cannotAlignToEnd(*dep))
        aligned = false;
    if (aligned == dependentAlignedToEnd_)
        return;
    changeLink([&] { dependentAlignedToEnd_ = aligned; });
}

void ZKDependency::releaseDependentEndAlignment()
{
    if (!dependentAlignedToEnd_)
        return;
    Ref<ZKDependency> me = self();
    registerUndo(undoManager(), me, [me] { me->restoreDependentEndAlignment(); });
    changeLink([&] { dependentAlignedToEnd_ = false; });
}

void ZKDependency::restoreDependentEndAlignment()
{
    if (dependentAlignedToEnd_)
        return;
    Ref<ZKDependency> me = self();
    registerUndo(undoManager(), me, [me] { me->releaseDependentEndAlignment(); });
    changeLink([&] { dependentAlignedToEnd_ = true; });
}

std::optional<std::string> ZKDependency::localizedDependencyKindString(int32_t kind)
{
    static const char* const keys[] = {"Start-to-Start", "Start-to-Finish", "Finish-to-Start", "Finish-to-Finish"};
    if (kind == 4)
        ZK_NOT_REACHED("dependency kind 4");
    if (kind < 0 || kind > 3)
        return std::nullopt;
    return localizedString(keys[kind], "ZarvikModel");
}

namespace {

std::string startWord()
{
    // The key carries its context; without a translation the word is
    // "Start".
    const char* const key = "Start (dependency kind description)";
    std::string text = localizedString(key, "ZarvikModel");
    return text == key ? "Start" : text;
}

} // namespace

std::optional<std::string> ZKDependency::localizedPrerequisiteKindString(int32_t kind)
{
    if (kind == 4)
        ZK_NOT_REACHED("dependency kind 4");
    if (kind < 0 || kind > 3)
        return std::nullopt;
    return kind < 2 ? startWord() : localizedString("Finish", "ZarvikModel");
}

std::optional<std::string> ZKDependency::localizedDependentKindString(int32_t kind)
{
    if (kind == 4)
        ZK_NOT_REACHED("dependency kind 4");
    if (kind < 0 || kind > 3)
        return std::nullopt;
    return kind % 2 == 1 ? localizedString("Finish", "ZarvikModel") : startWord();
}

std::optional<std::string> ZKDependency::localizedDependencyKindString() const
{
    return localizedDependencyKindString(dependencyKind());
}

std::optional<std::string> ZKDependency::localizedPrerequisiteKindString() const
{
    return localizedPrerequisiteKindString(dependencyKind());
}

std::optional<std::string> ZKDependency::localizedDependentKindString() const
{
    return localizedDependentKindString(dependencyKind());
}

// --- Activity

bool ZKDependency::isActive() const
{
    if (!isActive_)
        return false;
    // Called for every link on each pull of a limit: a look at the two
    // tasks, taking no references.
    const ZKTask* pre = nonretainedPrerequisite_.peek();
    const ZKTask* dep = nonretainedDependent_.peek();
    return pre && dep && pre->hasParent() && dep->hasParent();
}

void ZKDependency::setIsActive(bool active)
{
    if (active == isActive_)
        return;
    Ref<ZKDependency> keepAlive = self();
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    if (dep)
        dep->prerequisiteWillChange(*this);
    isActive_ = active;
    if (dep)
        dep->prerequisiteDidChange(*this);
    if (pre)
        pre->dependentDidChange(*this);
}

// --- Lead time

bool ZKDependency::hasLeadTime() const
{
    return leadTimeIsPercentage_ ? leadPercentage_ != 0 : leadDuration_ != nullptr;
}

void ZKDependency::prepareLeadTimeChange()
{
    UndoManager* undo = isValid_ ? undoManager() : nullptr;
    if (!undo)
        return;
    Ref<ZKDependency> me = self();
    registerUndo(undo, me, [me, wasPercentage = leadTimeIsPercentage_, percentage = leadPercentage_,
                            duration = leadDuration_] { me->restoreLeadTime(wasPercentage, percentage, duration); });
    nameAction(undo, "Dependency Lead Time");
}

void ZKDependency::restoreLeadTime(bool isPercentage, int32_t percentage, Ref<ZKDuration> duration)
{
    prepareLeadTimeChange();
    if (isValid_)
        willChangeValueForKey("leadTimeGhostDependency");
    changeLink([&] {
        leadTimeIsPercentage_ = isPercentage;
        leadPercentage_ = percentage;
        leadDuration_ = std::move(duration);
    });
    if (isValid_)
        didChangeValueForKey("leadTimeGhostDependency");
}

void ZKDependency::setLeadTimePercentage(int32_t percentage)
{
    if (leadTimeIsPercentage_ && percentage == leadPercentage_)
        return;
    prepareLeadTimeChange();
    if (isValid_)
        willChangeValueForKey("leadTimeGhostDependency");
    changeLink([&] {
        leadTimeIsPercentage_ = true;
        leadPercentage_ = percentage;
    });
    if (isValid_)
        didChangeValueForKey("leadTimeGhostDependency");
}

void ZKDependency::setLeadTimeDuration(Ref<ZKDuration> duration)
{
    if (!leadTimeIsPercentage_ && duration == leadDuration_)
        return;
    prepareLeadTimeChange();
    if (isValid_)
        willChangeValueForKey("leadTimeGhostDependency");
    changeLink([&] {
        leadTimeIsPercentage_ = false;
        leadDuration_ = std::move(duration);
    });
    if (isValid_)
        didChangeValueForKey("leadTimeGhostDependency");
}

VFTimeSpan ZKDependency::leadTimeSpan() const
{
    const VFTimeSpanFormatter* formatter = durationFormatterOf(prerequisite());
    if (!formatter)
        formatter = durationFormatterOf(dependent());
    if (!formatter)
        return VFTimeSpan();
    if (!leadDuration_)
        return VFTimeSpan(*formatter);
    return leadDuration_->timeSpanObjectForFormatter(*formatter);
}

void ZKDependency::setLeadTimeSpan(const VFTimeSpan& span)
{
    if (span.elapsed()) {
        // A count that does not fit 64 bits leaves the lead as it is.
        for (float count : {span.years(), span.months(), span.weeks(), span.days(), span.hours(), span.minutes(),
                            span.seconds()}) {
            if (!std::isfinite(count) || std::fabs(count) >= 9.2e18f)
                return;
        }
        setLeadTimeDuration(ZKDuration::withElapsed(span));
        return;
    }
    if (Ref<ZKDuration> duration = workLead(std::trunc(double(span.floatValue()))))
        setLeadTimeDuration(duration);
}

std::string ZKDependency::leadTimeString() const
{
    if (!hasLeadTime())
        return "";
    if (leadTimeIsPercentage_) {
        const int64_t value = leadPercentage_;
        return (value < 0 ? "" : "+") + std::to_string(value) + "%";
    }
    Ref<ZKTask> owner = prerequisite() ? prerequisite() : dependent();
    const VFTimeSpanFormatter* formatter = durationFormatterOf(owner);
    if (!formatter)
        return "";
    std::string text = formatter->stringForObjectValue(leadDuration_->timeSpanObjectForFormatter(*formatter));
    if (text.empty() || text[0] != '-')
        text.insert(0, "+");
    return text;
}

void ZKDependency::setLeadTimeGhostDependency(const Ref<ZKDependency>& dependency)
{
    if (!dependency)
        return;
    if (isValid_) {
        willChangeValueForKey("leadTime");
        willChangeValueForKey("leadTimeIsPercentage");
    }
    if (dependency->leadTimeIsPercentage())
        setLeadTimePercentage(dependency->leadTimePercentage());
    else
        setLeadTimeDuration(dependency->leadTimeDuration());
    if (isValid_) {
        didChangeValueForKey("leadTimeIsPercentage");
        didChangeValueForKey("leadTime");
    }
}

// --- Date limits

Ref<ZKDateTime> ZKDependency::adjustDateForLeadTime(const Ref<ZKDateTime>& date, bool reverse) const
{
    if (!date || (!leadTimeIsPercentage_ && !leadDuration_))
        return date;
    Ref<ZKTask> pre = prerequisite();
    if (!pre)
        return date;
    if (leadTimeIsPercentage_) {
        double amount = pre->effort() * double(leadPercentage_) / 100;
        if (reverse)
            amount = -amount;
        return pre->schedule()->endDateForStartDate(*date, amount);
    }
    Ref<ZKScenario> s = pre->scenario();
    Ref<ZKSchedule> projectSchedule = s ? s->schedule() : nullptr;
    if (!projectSchedule)
        return date;
    const Ref<ZKDuration> lead = reverse ? leadDuration_->reversed() : leadDuration_;
    return projectSchedule->simpleWorkDivision()->endDateForStartDate(*date, *lead);
}

Ref<ZKDateTime> ZKDependency::dateConstraint() const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = prerequisiteAlignedToEnd_ ? pre->endDate() : pre->startDate();
    if (!date)
        return nullptr;
    if (dependentAlignedToEnd_ && !dep->isHammock())
        date = dep->startDateForEndDate(date);
    return adjustDateForLeadTime(date, false);
}

Ref<ZKDateTime> ZKDependency::currentStartLimitConstraintExcludingOppositeScheduling() const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = pre->computeCurrentStartLimitIncludingOppositeScheduling(false);
    if (!date)
        return nullptr;
    if (prerequisiteAlignedToEnd_)
        date = pre->endDateForStartDate(date);
    if (date && dependentAlignedToEnd_ && !dep->isHammock())
        date = dep->startDateForEndDate(date);
    return adjustDateForLeadTime(date, false);
}

Ref<ZKDateTime> ZKDependency::currentEndLimitConstraint() const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = dependentAlignedToEnd_ ? dep->endDate() : dep->startDate();
    if (!date)
        return nullptr;
    if (!prerequisiteAlignedToEnd_ && !pre->isHammock())
        date = pre->endDateForStartDate(date);
    return adjustDateForLeadTime(date, true);
}

Ref<ZKDateTime> ZKDependency::currentEndLimitConstraintExcludingOppositeScheduling() const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = dep->computeCurrentEndLimitIncludingOppositeScheduling(false);
    if (!date)
        return nullptr;
    if (!dependentAlignedToEnd_)
        date = dep->startDateForEndDate(date);
    if (date && !prerequisiteAlignedToEnd_ && !pre->isHammock())
        date = pre->endDateForStartDate(date);
    return adjustDateForLeadTime(date, true);
}

Ref<ZKDateTime> ZKDependency::absoluteStartLimitConstraintForCriticalPath(ZKCriticalPath* criticalPath) const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = prerequisiteAlignedToEnd_ ? pre->endForAbsoluteStartLimitForCriticalPath(criticalPath)
                                                     : pre->absoluteStartLimitForDependentForCriticalPath(criticalPath);
    if (!date)
        return nullptr;
    if (dependentAlignedToEnd_)
        date = dep->startDateForEndDate(date);
    return adjustDateForLeadTime(date, false);
}

Ref<ZKDateTime> ZKDependency::absoluteEndLimitConstraintForCriticalPath(ZKCriticalPath* criticalPath) const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = dependentAlignedToEnd_ ? dep->absoluteEndLimitForPrerequisiteForCriticalPath(criticalPath)
                                                  : dep->startForAbsoluteEndLimitForCriticalPath(criticalPath);
    if (!date)
        return nullptr;
    if (!prerequisiteAlignedToEnd_)
        date = pre->endDateForStartDate(date);
    return adjustDateForLeadTime(date, true);
}

Ref<ZKDateTime> ZKDependency::levelingStartLimitConstraint() const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = prerequisiteAlignedToEnd_ ? pre->levelingEarliestPossibleEnd() : pre->levelingStartLimit();
    if (!date)
        return nullptr;
    if (dependentAlignedToEnd_)
        date = dep->startDateForEndDate(date);
    return adjustDateForLeadTime(date, false);
}

Ref<ZKDateTime> ZKDependency::levelingEndLimitConstraint() const
{
    if (!isActive())
        return nullptr;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKDateTime> date = dependentAlignedToEnd_ ? dep->levelingEndLimit() : dep->levelingLastPossibleStart();
    if (!date)
        return nullptr;
    if (!prerequisiteAlignedToEnd_)
        date = pre->endDateForStartDate(date);
    return adjustDateForLeadTime(date, true);
}

// --- Insertion and removal

UndoManager* ZKDependency::undoManager() const
{
    for (const Ref<ZKTask>& task : {prerequisite(), dependent()}) {
        if (!task)
            continue;
        if (Ref<ZKScenario> s = task->scenario())
            return s->undoManager();
    }
    return nullptr;
}

void ZKDependency::instantiate()
{
    if (isValid_)
        return;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    if (!pre || !dep)
        return;
    Ref<ZKDependency> me = self();
    UndoManager* undo = undoManager();
    registerUndo(undo, me, [me] { removeDependency(me); });
    nameAction(undo, "Create Dependency");
    isValid_ = true;
    isActive_ = true;
    pre->addDependent(me);
    dep->addPrerequisite(me);
    returnToDependentIndex_.reset();
    returnToPrerequisiteIndex_.reset();
}

void ZKDependency::removeWithUndoManager(UndoManager* undo)
{
    if (!isValid_)
        return;
    Ref<ZKDependency> me = self();
    const auto placeIn = [&](const Ref<ZKTask>& task, bool amongPrerequisites) -> std::optional<size_t> {
        if (!task)
            return std::nullopt;
        const ZKTask::Dependencies& list = amongPrerequisites ? task->prerequisites() : task->dependents();
        const auto it = std::find(list.begin(), list.end(), me);
        return it == list.end() ? std::nullopt : std::optional(size_t(it - list.begin()));
    };
    registerUndo(undo, me,
                 [me, dependentIndex = placeIn(prerequisite(), false), prerequisiteIndex = placeIn(dependent(), true)] {
                     if (me->isValid_)
                         return;
                     me->returnToDependentIndex_ = dependentIndex;
                     me->returnToPrerequisiteIndex_ = prerequisiteIndex;
                     instantiateDependency(me);
                 });
    if (undo && undo->groupingLevel() == 1)
        undo->setActionName(localizedString("Remove Dependency", "ZarvikModel"));
    isValid_ = false;
    if (Ref<ZKTask> pre = prerequisite())
        pre->removeDependent(*this);
    if (Ref<ZKTask> dep = dependent())
        dep->removePrerequisite(*this);
}

void ZKDependency::remove()
{
    removeWithUndoManager(undoManager());
}

void ZKDependency::instantiateDependency(const Ref<ZKDependency>& dependency)
{
    if (dependency && !dependency->isValid_)
        dependency->instantiate();
}

void ZKDependency::removeDependency(const Ref<ZKDependency>& dependency)
{
    if (dependency && dependency->isValid_)
        dependency->remove();
}

// --- Text forms

std::string ZKDependency::internalStringRepresentation() const
{
    Ref<ZKTask> pre = prerequisite();
    std::string text = std::to_string(pre ? pre->objectId() : 0) + shortKinds[dependencyKind()];
    if (leadTimeIsPercentage_) {
        if (leadPercentage_ != 0)
            text += fractionText(leadPercentage_) + "%";
    } else if (leadDuration_) {
        if (std::optional<int64_t> seconds = leadDuration_->workSeconds())
            text += (*seconds < 0 ? "" : "+") + std::to_string(*seconds);
        else
            text += ":D:" + leadDuration_->archiveString(durationFormatterOf(pre));
    }
    return text;
}

std::optional<std::string> ZKDependency::internalStringRepresentationForDependencies(const ZKTask::Dependencies& links)
{
    if (links.empty())
        return std::nullopt;
    ZKTask::Dependencies sorted = links;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ref<ZKDependency>& a, const Ref<ZKDependency>& b) {
        return a->comparePrerequisiteObjectIds(*b) < 0;
    });
    std::string text;
    for (const Ref<ZKDependency>& link : sorted) {
        if (!text.empty())
            text += ',';
        text += link->internalStringRepresentation();
    }
    return text;
}

std::vector<Ref<ZKDependency>> ZKDependency::ghostDependenciesWithInternalStringRepresentation(
    std::string_view string, const Ref<ZKTask>& forDependentTask)
{
    std::vector<Ref<ZKDependency>> ghosts;
    Ref<ZKScenario> s = forDependentTask ? forDependentTask->scenario() : nullptr;
    if (!s)
        return ghosts;
    size_t from = 0;
    while (from <= string.size()) {
        size_t comma = string.find(',', from);
        if (comma == std::string_view::npos)
            comma = string.size();
        const std::string_view piece = string.substr(from, comma - from);
        from = comma + 1;

        Ref<ZKTask> prerequisite = s->taskWithIdentifier(integerValue(piece));
        if (!prerequisite)
            continue;
        const size_t s1 = piece.find('S');
        const size_t f1 = piece.find('F');
        const size_t none = std::string_view::npos;
        int32_t kind = FinishToFinish;
        size_t leadAt = none;
        if (s1 == none) {
            if (f1 != none)
                leadAt = f1 + 2;
        } else if (f1 == none) {
            kind = StartToStart;
            leadAt = s1 + 2;
        } else if (s1 < f1) {
            kind = StartToFinish;
            leadAt = f1 + 1;
        } else {
            kind = FinishToStart;
            leadAt = s1 + 1;
        }
        Ref<ZKDependency> ghost = ghostDependencyWithPrerequisite(prerequisite, forDependentTask, kind);
        if (leadAt != none && leadAt < piece.size()) {
            const std::string_view lead = piece.substr(leadAt);
            if (lead.back() == '%') {
                ghost->setLeadTimePercentage(percentageFromFraction(doubleValue(lead)).value_or(0));
            } else if (lead.substr(0, 3) == ":D:") {
                if (Ref<ZKDuration> duration = ZKDuration::fromArchiveString(lead.substr(3)))
                    ghost->setLeadTimeDuration(duration);
            } else {
                Ref<ZKDuration> duration = workLead(doubleValue(lead));
                ghost->setLeadTimeDuration(duration ? duration : ZKDuration::withWork(0));
            }
        }
        ghosts.push_back(ghost);
    }
    return ghosts;
}

std::string ZKDependency::translateTaskIdFrom(int64_t from, int64_t to, std::string_view forInternalStringRepresentation)
{
    const std::string_view string = forInternalStringRepresentation;
    if (string.find(std::to_string(from)) == std::string_view::npos)
        return std::string(string);
    std::string result;
    size_t at = 0;
    while (at <= string.size()) {
        size_t comma = string.find(',', at);
        if (comma == std::string_view::npos)
            comma = string.size();
        const std::string_view piece = string.substr(at, comma - at);
        if (at != 0)
            result += ',';
        at = comma + 1;
        int64_t number = 0;
        const size_t numberEnd = leadingInteger(piece, number);
        // The whole leading number is replaced, so "01FS" or " 1FS" keep
        // nothing of the old one.
        if (numberEnd != 0 && number == from)
            result += std::to_string(to) + std::string(piece.substr(numberEnd));
        else
            result += piece;
    }
    return result;
}

std::string ZKDependency::description() const
{
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    return (pre ? pre->title() : std::string()) + (isActive_ ? " -> " : " x> ") + (dep ? dep->title() : std::string());
}

ValueDictionary ZKDependency::debugDictionary() const
{
    ValueDictionary dictionary = VFObject::debugDictionary();
    if (Ref<ZKTask> pre = prerequisite())
        dictionary["prerequisite"] = pre->title();
    if (Ref<ZKTask> dep = dependent())
        dictionary["dependent"] = dep->title();
    dictionary["leadTime"] = leadTimeString();
    return dictionary;
}

namespace {

// Old archives hold numbers as numbers or as their text.
double numberIn(const Value& value)
{
    return value.isString() ? doubleValue(value.stringValue()) : value.doubleValue();
}

} // namespace

void ZKDependency::loadFromArchiveDictionary(const ValueDictionary& dictionary)
{
    const auto entry = [&](std::string_view key) -> const Value* {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? nullptr : &it->second;
    };
    if (const Value* kind = entry("kind")) {
        const double value = numberIn(*kind);
        if (value >= 0 && value <= 3)
            setDependencyKind(int32_t(value));
    }
    const Value* percentage = entry("leadPercentage");
    const bool percentageMode = percentage && percentage->isString() && percentage->stringValue() == "YES";
    double lead = 0;
    if (const Value* seconds = entry("leadTimeSeconds"))
        lead = double(float(numberIn(*seconds)));
    else if (const Value* hours = entry("leadTime"))
        lead = numberIn(*hours) * 3600;
    if (percentageMode) {
        setLeadTimePercentage(percentageFromFraction(lead).value_or(0));
        return;
    }
    Ref<ZKDuration> duration = workLead(lead);
    setLeadTimeDuration(duration ? duration : ZKDuration::withWork(0));
}

std::optional<ValueDictionary> ZKDependency::archiveDictionary() const
{
    ZK_NOT_REACHED("dependencies are no longer archived as dictionaries");
    return std::nullopt;
}

// --- Comparison

bool ZKDependency::isEqual(const ZKDependency& other) const
{
    if (&other == this)
        return true;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    Ref<ZKTask> otherPre = other.prerequisite();
    Ref<ZKTask> otherDep = other.dependent();
    const auto sameId = [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) {
        return a && b ? a->objectId() == b->objectId() : a == b;
    };
    return sameId(pre, otherPre) && sameId(dep, otherDep) && dependencyKind() == other.dependencyKind()
        && leadTimeIsPercentage() == other.leadTimeIsPercentage() && leadTimeString() == other.leadTimeString();
}

size_t ZKDependency::hash() const
{
    return std::hash<const void*>()(prerequisite().get()) ^ std::hash<const void*>()(dependent().get());
}

double ZKDependency::durationChangeForLeadTime() const
{
    if (leadTimeIsPercentage()) {
        Ref<ZKTask> pre = prerequisite();
        return pre ? pre->duration() * double(leadPercentage_) / 100 : 0;
    }
    if (leadDuration_) {
        if (std::optional<int64_t> seconds = leadDuration_->workSeconds())
            return double(*seconds);
    }
    return 0;
}

int ZKDependency::compare(const ZKDependency& other) const
{
    const double mine = durationChangeForLeadTime();
    const double theirs = other.durationChangeForLeadTime();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

int ZKDependency::comparePrerequisiteObjectIds(const ZKDependency& other) const
{
    Ref<ZKTask> mine = prerequisite();
    Ref<ZKTask> theirs = other.prerequisite();
    const int64_t a = mine ? mine->objectId() : 0;
    const int64_t b = theirs ? theirs->objectId() : 0;
    return a < b ? -1 : (a > b ? 1 : 0);
}

Ref<ZKDependency> ZKDependency::copy() const
{
    Ref<ZKDependency> twin = make<ZKDependency>(prerequisite(), dependent(), dependencyKind());
    twin->leadPercentage_ = leadPercentage_;
    twin->leadDuration_ = leadDuration_;
    twin->isValid_ = isValid_;
    twin->isActive_ = isActive_;
    twin->prerequisiteAlignedToEnd_ = prerequisiteAlignedToEnd_;
    twin->dependentAlignedToEnd_ = dependentAlignedToEnd_;
    twin->leadTimeIsPercentage_ = leadTimeIsPercentage_;
    return twin;
}

} // namespace zk
