// The "prerequisite-task" element of a dependency, written inside the
// dependent task's element.

#include "Model/Plan/ZKDependency.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <cmath>

namespace zk {

namespace {

const char* const ZKDependencyXMLErrorDomain = "com.varoworks.Zarvik.ErrorDomain";

bool writesExtendedXML(const Ref<ZKTask>& task)
{
    if (!task)
        return false;
    Ref<ZKScenario> scenario = task->scenario();
    ZKProject* project = scenario ? scenario->project() : nullptr;
    return project && project->writeExtendedXML();
}

Ref<ZKSchedule> scheduleOf(const Ref<ZKTask>& task)
{
    Ref<ZKScenario> scenario = task ? task->scenario() : nullptr;
    Ref<ZKSchedule> schedule = scenario ? scenario->schedule() : nullptr;
    return schedule ? schedule : ZKSchedule::standardWorkHours();
}

std::string format3(std::string format, const std::string& a, const std::string& b, const std::string& c)
{
    // Positional "%1$@" ... "%3$@" of the localized text; each is replaced
    // once, so a title holding such a marker is not expanded again.
    const std::string markers[] = {"%1$@", "%2$@", "%3$@"};
    const std::string* values[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        size_t at = format.find(markers[i]);
        if (at != std::string::npos)
            format.replace(at, markers[i].size(), *values[i]);
    }
    return format;
}

} // namespace

std::optional<std::string> ZKDependency::xmlArchiveTypeString() const
{
    switch (dependencyKind()) {
    case StartToStart: return "SS";
    case StartToFinish: return "SF";
    case FinishToStart: return "FS";
    case FinishToFinish: return "FF";
    default: ZK_NOT_REACHED("dependency kind without an archive word"); return std::nullopt;
    }
}

int32_t ZKDependency::dependencyKindForXMLArchiveString(std::string_view word)
{
    if (word == "SS")
        return StartToStart;
    if (word == "SF")
        return StartToFinish;
    if (word == "FF")
        return FinishToFinish;
    return FinishToStart;
}

bool ZKDependency::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext*, Error*) const
{
    Ref<ZKTask> prerequisiteTask = prerequisite();
    Ref<ZKTask> dependentTask = dependent();
    if (prerequisiteTask)
        document.setAttribute("idref", std::string_view("t" + std::to_string(prerequisiteTask->objectId())));
    if (dependencyKind() != FinishToStart)
        if (std::optional<std::string> word = xmlArchiveTypeString())
            document.setAttribute("kind", std::string_view(*word));
    if (!hasLeadTime())
        return true;

    Ref<ZKDateTime> constraint = dateConstraint();
    double number = 0;
    bool elapsed = false;
    if (leadTimeIsPercentage()) {
        number = leadPercentage_ / 100.0;
    } else if (leadDuration_ && !leadDuration_->usesElapsedTime()) {
        // A working lead is its own count of working seconds, also for a
        // link that imposes no date.
        number = double(leadDuration_->workSeconds().value_or(0));
    } else if (leadDuration_) {
        elapsed = true;
        // The working seconds the elapsed span covers, from the anchor to
        // the date the link imposes; 0 when it imposes none.
        Ref<ZKDateTime> anchor;
        if (prerequisiteTask)
            anchor = prerequisiteAlignedToEnd_ ? prerequisiteTask->endDate() : prerequisiteTask->startDate();
        if (anchor && dependentAlignedToEnd_ && dependentTask && !dependentTask->isHammockTask())
            anchor = dependentTask->startDateForEndDate(anchor);
        if (anchor && constraint)
            number = scheduleOf(prerequisiteTask)->simpleWorkDivision()->durationBetweenStartDate(*anchor,
                                                                                                    *constraint);
    }
    Ref<VFXMLElement> lead = document.appendElementContainingDouble("lead-time", number);
    lead->setAttribute("is-percentage", std::string_view(leadTimeIsPercentage() ? "true" : "false"));
    if (elapsed)
        lead->setAttribute("elapsed", std::string_view(leadDuration_->archiveString()));
    if (writesExtendedXML(dependentTask))
        writeDate(constraint, document, "lead-time-ends-date");
    return true;
}

bool ZKDependency::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext*, Error* error)
{
    Ref<ZKTask> dependentTask = dependent();
    Ref<ZKTask> prerequisiteTask = prerequisite();
    if (readBool(nullptr, {}, cursor, "is-resource-dependency"))
        return fail(error, ZKDependencyXMLErrorDomain, 0, "Resource dependencies are no longer supported.");

    if (std::optional<std::string> word = cursor.attributeNamed("kind")) {
        int32_t kind = dependencyKindForXMLArchiveString(*word);
        if (dependentTask && dependentTask->isGroup() && (kind == StartToFinish || kind == FinishToFinish)) {
            std::string kindName = localizedDependencyKindString(kind).value_or(std::string());
            std::string position = prerequisiteTask ? prerequisiteTask->positionalIDString() : std::string();
            std::string title = prerequisiteTask ? prerequisiteTask->title() : std::string();
            std::string body = format3(localizedString("This group has a %1$@ prerequisite from (%2$@) %3$@ is not "
                                                       "supported from Zarvik 2.3 or later. The prerequisite has "
                                                       "been removed.",
                                                       "ZarvikModel"),
                                       kindName, position, title);
            Ref<ZKNonpersistentIssue> issue = ZKNonpersistentIssue::issueForTask(*dependentTask);
            issue->setBodyText(body);
            issue->setShortDescription(localizedString("Unsupported prerequisite removed", "ZarvikModel"));
            return fail(error, ZKDependencyXMLErrorDomain, 0, body);
        }
        setDependencyKind(kind);
    }

    if (cursor.openNextChildElementNamed("lead-time")) {
        if (std::optional<std::string> elapsed = cursor.attributeNamed("elapsed")) {
            Ref<ZKDuration> duration = ZKDuration::fromArchiveString(*elapsed);
            if (duration)
                setLeadTimeDuration(duration);
        } else {
            bool isPercentage = readBoolFromCursor(cursor, "is-percentage");
            std::string text = VFCharacterDataFromElement(cursor.currentElement());
            float number = float(VFXMLDoubleValue(text));
            // Text that is no finite number, or a lead beyond what the
            // model holds, leaves the link without that lead, and says so.
            bool taken = text.empty();
            if (!text.empty() && std::isfinite(number)) {
                if (isPercentage && std::fabs(number) * 100.0 < 2147483647.0) {
                    setLeadTimePercentage(int32_t(std::lround(double(number) * 100.0)));
                    taken = true;
                } else if (!isPercentage && std::fabs(number) < 9.0e15) {
                    setLeadTimeDuration(ZKDuration::withWork(double(number)));
                    taken = true;
                }
            }
            if (!taken)
                warnOfReadValue("lead-time", cursor.currentElement()->line(),
                                "\"" + text + "\" is no lead the plan can hold; the link has no lead");
        }
        cursor.closeElement();
    }
    return true;
}

} // namespace zk
