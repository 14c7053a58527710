#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIProjectMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIAssignmentMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPICalendarMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIResourceMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPITaskMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPITimephasedDataMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"

#include <filesystem>

namespace zk {

namespace {

using Utilities = HNMSPIDateTimeUtilities;

// Today at the given wall-clock time of the local zone, as MSPDI text.
std::string todayAt(int hour, int minute, int second)
{
    const Calendar& calendar = Calendar::cachedCalendar();
    SystemDate midnight = calendar.firstInstantOfLocalDay(calendar.localDay(SystemDate::now()));
    return Utilities::mppToMspdiDateTime(
        SystemDate(midnight.timeIntervalSinceReferenceDate + hour * 3600.0 + minute * 60.0 + second));
}

} // namespace

Ref<HNMSPCXMLElement> MSPIProjectMapper::newScenarioFromMSPProject(HNMSPCXMLElement& mspProject)
{
    Ref<HNMSPCXMLElement> templateRoot =
        mapper_.zklxTemplateXmlDoc() ? mapper_.zklxTemplateXmlDoc()->rootElement() : nullptr;
    if (!templateRoot || templateRoot->name() != "scenario")
        mspiFailure("*** ERROR: Invalid root element of template: '" + (templateRoot ? templateRoot->name() : "") +
                    "'. Must be 'scenario'.");
    Ref<HNMSPCXMLElement> scenario = HNMSPCXMLNode::elementWithName("scenario");
    scenario->addNamespace(HNMSPCXMLNode::namespaceWithName("", kZarvik2Namespace));

    if (std::optional<std::string> title = mspQueryText(mspProject, "Title"))
        mspProjectName_ = *title;
    else if (std::optional<std::string> name = mspQueryText(mspProject, "Name"))
        mspProjectName_ = std::filesystem::path(*name).replace_extension().string();
    else
        mspProjectName_ = mapper_.importedProjectName();

    std::optional<bool> fromStart = mspQueryBool(mspProject, "ScheduleFromStart");
    mspScheduleFromStart_ = fromStart.value_or(true);
    mapper_.setMspScheduleFromStart(mspScheduleFromStart_);
    if (!mspScheduleFromStart_)
        scenario->setAttributeWithName("fixed-end", "true");

    if (mspScheduleFromStart_) {
        mspStartDate_ = mspQueryText(mspProject, "StartDate").value_or(todayAt(0, 0, 0));
        if (mspStartDate_.empty())
            mspiFailure("Failed to find start date for the project scheduled from start.");
        if (std::optional<std::string> start = Utilities::mspdiToZklxDateTime(mspStartDate_))
            scenario->addChildElementWithName("start-date", *start);
    } else {
        mspFinishDate_ = mspQueryText(mspProject, "FinishDate").value_or(todayAt(23, 59, 59));
        if (mspFinishDate_.empty())
            mspiFailure("Failed to find finish date for the project scheduled from end.");
        if (std::optional<std::string> end = Utilities::mspdiToZklxDateTime(mspFinishDate_))
            scenario->addChildElementWithName("end-date", *end);
    }

    if (std::optional<int64_t> workFormat = mspQueryInt(mspProject, "WorkFormat")) {
        if (*workFormat >= 3 && *workFormat <= 5)
            scenario->addChildElementWithName("granularity", "days");
        else if (*workFormat == 2)
            scenario->addChildElementWithName("granularity", "hours");
    }

    scenario->addComment("  Resources  ");
    Ref<HNMSPCXMLElement> topResource = addTopResourceToScenario(*scenario);
    std::vector<Ref<HNMSPCXMLElement>> resources = mspElements(mspProject.objectsForXQuery("Resources/Resource", nullptr));
    logInfo(mspFormat("Total %ld resources found.", long(resources.size())));
    if (!resources.empty())
        addMspResources(resources, *scenario, *topResource);

    scenario->addComment("  Tasks  ");
    scenario->addChildElementWithName("top-task")->setAttributeWithName("idref", "t-1");
    Ref<HNMSPCXMLElement> topTask = scenario->addChildElementWithName("task");
    topTask->setAttributeWithName("id", "t-1");
    topTask->addChildElementWithName("type", "group");

    std::vector<Ref<HNMSPCXMLElement>> assignments =
        mspElements(mspProject.objectsForXQuery("Assignments/Assignment", nullptr));
    logInfo(mspFormat("Total %ld assignments found.", long(assignments.size())));
    AssignmentMap assignmentMap = newAssignmentMapWithMspAssignments(assignments);

    std::vector<Ref<HNMSPCXMLElement>> tasks = mspElements(mspProject.objectsForXQuery("Tasks/Task", nullptr));
    logInfo(mspFormat("Total %ld task(s) found.", long(tasks.size())));
    buildMspTasks(tasks, assignmentMap, *scenario, *topTask);

    scenario->addComment("  Critical Path  ");
    for (const Ref<HNMSPCXMLElement>& path : templateRoot->elementsForName("critical-path"))
        scenario->addChild(path->copy());
    return scenario;
}

Ref<HNMSPCXMLElement> MSPIProjectMapper::addTopResourceToScenario(HNMSPCXMLElement& scenario)
{
    Ref<HNMSPCXMLElement> reference = scenario.addChildElementWithName("top-resource");
    reference->setAttributeWithName("idref", "r-1");
    Ref<HNMSPCXMLElement> topResource = HNMSPCXMLNode::elementWithName("resource");
    topResource->setAttributeWithName("id", "r-1");
    topResource->addChildElementWithName("type", "Group");

    HNMSPCXMLElement& project = mapper_.mspProject();
    mapper_.setMspStandardCalendarUID(-1);
    Ref<HNMSPCXMLElement> calendar;
    for (const Ref<HNMSPCXMLElement>& candidate : mspElements(project.objectsForXQuery("Calendars/Calendar", nullptr)))
        if (mspQueryBool(*candidate, "IsBaseCalendar").value_or(false)) {
            calendar = candidate;
            int64_t uid = mspQueryInt(*candidate, "UID").value_or(-1);
            logInfo(mspFormat("The main base calendar found at UID(%ld)", long(uid)));
            mapper_.setMspStandardCalendarUID(uid);
            break;
        }
    if (!calendar) {
        calendar = mspElement(project.singleObjectForXQuery("Calendars/Calendar[Name='Standard']", nullptr));
        if (calendar) {
            if (!mspQueryBool(*calendar, "IsBaseCalendar").value_or(false))
                mspiFailure("MSPDI 'Standard' Calendar is not a base calendar.");
            logInfo("The main base calendar found searching for Name='Standard'");
            mapper_.setMspStandardCalendarUID(mspQueryInt(*calendar, "UID").value_or(-1));
        } else {
            mapper_.setMspStandardCalendarUID(mspQueryInt(project, "CalendarUID").value_or(-1));
        }
    }

    MSPICalendarMapper calendarMapper(mapper_);
    Ref<HNMSPCXMLElement> schedule = calendarMapper.newScheduleFromMSPCalendar(calendar.get(), *reference);
    topResource->addComment("  Project Schedule  ");
    topResource->addChild(schedule);
    scenario.addChild(topResource);
    mapper_.setScheduleCalendar(HNMSPEScheduleCalendar::withZklxSchedule(schedule.get()));
    return topResource;
}

void MSPIProjectMapper::addMspResources(const std::vector<Ref<HNMSPCXMLElement>>& resources, HNMSPCXMLElement& scenario,
                                        HNMSPCXMLElement& topGroupResource)
{
    std::vector<Ref<HNMSPCXMLElement>> kept;
    for (const Ref<HNMSPCXMLElement>& resource : resources) {
        if (mspQueryInt(*resource, "UID").value_or(0) == 0)
            continue;
        MSPIResourceMapper resourceMapper(mapper_);
        Ref<HNMSPCXMLElement> element = resourceMapper.newResourceFromMSPResource(*resource);
        if (resourceMapper.userDataChanged())
            userDataChanged_ = true;
        if (!element)
            continue;
        Ref<HNMSPCXMLNode> id = element->attributeForName("id");
        topGroupResource.addChildElementWithName("child-resource")
            ->setAttributeWithName("idref", id ? id->stringValue().value_or("") : std::string());
        kept.push_back(element);
    }
    for (const Ref<HNMSPCXMLElement>& element : kept)
        scenario.addChild(element);
}

MSPIProjectMapper::AssignmentMap
MSPIProjectMapper::newAssignmentMapWithMspAssignments(const std::vector<Ref<HNMSPCXMLElement>>& assignments)
{
    AssignmentMap map;
    for (const Ref<HNMSPCXMLElement>& assignment : assignments) {
        std::optional<int64_t> taskUID = mspQueryInt(*assignment, "TaskUID");
        std::optional<int64_t> resourceUID = mspQueryInt(*assignment, "ResourceUID");
        std::optional<int64_t> uid = mspQueryInt(*assignment, "UID");
        if (!taskUID || !resourceUID || !uid || *resourceUID < 0)
            continue;
        logInfo(mspFormat("  Mapping Assignment UID=%ld with Task UID=%ld  (Resource UID=%ld)", long(*uid),
                          long(*taskUID), long(*resourceUID)));
        map[*taskUID].push_back(assignment);
    }
    return map;
}

void MSPIProjectMapper::buildMspTasks(const std::vector<Ref<HNMSPCXMLElement>>& tasks, const AssignmentMap& assignmentMap,
                                      HNMSPCXMLElement& scenario, HNMSPCXMLElement& topGroupTask)
{
    const bool oldOutline = mapper_.mspSaveVersion() < kMSPDIVersion_2007;
    std::vector<Ref<HNMSPCXMLElement>> kept;
    // The MSPDI task of each kept plan task, and its outline level and
    // summary flag, for finding the parents of later tasks.
    struct KeptTask {
        Ref<HNMSPCXMLElement> zklx;
        int64_t outlineLevel;
        bool summary;
    };
    std::vector<KeptTask> candidates;
    std::vector<Ref<HNMSPCXMLElement>> splitPieces;
    bool rootSeen = false;

    for (const Ref<HNMSPCXMLElement>& task : tasks) {
        int64_t outlineLevel = mspQueryInt(*task, "OutlineLevel").value_or(0);
        if (outlineLevel < 0)
            mspiFailure(mspFormat("Unexpected outline level %d found in task (UID=%s)", int(outlineLevel),
                                  mspQueryText(*task, "UID").value_or("").c_str()));
        if (mspQueryBool(*task, "IsNull").value_or(false))
            continue;
        MSPITaskMapper taskMapper(mapper_, *this, mspScheduleFromStart_);
        Ref<HNMSPCXMLElement> element = taskMapper.newTaskFromMSPTask(*task);
        if (taskMapper.userDataChanged())
            userDataChanged_ = true;
        if (!element)
            continue;
        bool summary = mspQueryBool(*task, "Summary").value_or(false);
        Ref<HNMSPCXMLElement> type = mspChildElement(*element, "type");
        bool isGroup = type && type->stringValue() == "group";
        if (summary != isGroup)
            mspiFailure("MSPDI Summary Task must be mapped to ZKLX Group Task.");

        if (taskMapper.mspTaskUID() == 0) {
            if (rootSeen)
                mspiFailure("Duplicate tasks with UID=0 found in the source document.");
            rootSeen = true;
            if (outlineLevel != 0 || !summary)
                mspiFailure("This does not seem like a MS Project root task.");
            for (const char* name : {"start-date", "end-date"})
                if (Ref<HNMSPCXMLElement> date = mspChildElement(*element, name)) {
                    date->detach();
                    topGroupTask.addChild(date);
                }
            continue;
        }

        if (!summary) {
            MSPITimephasedDataMapper timephased(mapper_, *this);
            auto found = assignmentMap.find(taskMapper.mspTaskUID());
            static const std::vector<Ref<HNMSPCXMLElement>> none;
            std::vector<Ref<HNMSPCXMLElement>> pieces =
                timephased.newSplitTasksFromMspdiTask(*task, found == assignmentMap.end() ? none : found->second);
            if (!pieces.empty())
                processSplitTasks(pieces, *element, timephased.taskEndDate(), splitPieces);
        }
        if (isGroup)
            mapper_.expandGroupTask(*element);
        kept.push_back(element);
        if (!summary)
            addMspAssignmentsFromMap(assignmentMap, *task, *element);

        Ref<HNMSPCXMLElement> reference = HNMSPCXMLNode::elementWithName("child-task");
        Ref<HNMSPCXMLNode> id = element->attributeForName("id");
        reference->setAttributeWithName("idref", id ? id->stringValue().value_or("") : std::string());
        if (outlineLevel == 1) {
            topGroupTask.addChild(reference);
        } else {
            for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate) {
                if (candidate->outlineLevel >= outlineLevel || (!oldOutline && !candidate->summary))
                    continue;
                Ref<HNMSPCXMLElement> parentType = mspChildElement(*candidate->zklx, "type");
                if (!parentType)
                    mspiFailure("Parent task was not assigned a type.");
                if (parentType->stringValue() != "group") {
                    if (!oldOutline)
                        mspiFailure("Candidate for parent group must be a Group Task in ZKLX.");
                    parentType->setStringValue("group");
                    mapper_.expandGroupTask(*candidate->zklx);
                }
                addChildTaskRef(reference, candidate->zklx.get());
                break;
            }
        }
        candidates.push_back({element, outlineLevel, summary});
    }

    for (const Ref<HNMSPCXMLElement>& element : kept)
        scenario.addChild(element);
    for (const Ref<HNMSPCXMLElement>& piece : splitPieces) {
        scenario.addChild(piece);
        int64_t number = ++mapper_.mspTaskMaxId();
        std::string newID = mapper_.idMapper().taskIdFromMspdiUID(std::to_string(number));
        Ref<HNMSPCXMLNode> oldID = piece->attributeForName("id");
        std::string temporary = oldID ? oldID->stringValue().value_or("") : std::string();
        piece->setAttributeWithName("id", newID);
        for (const Ref<HNMSPCXMLElement>& reference :
             mspElements(scenario.objectsForXQuery(mspFormat("task/child-task[@idref='%s']", temporary.c_str()), nullptr)))
            reference->setAttributeWithName("idref", newID);
    }
}

void MSPIProjectMapper::processSplitTasks(const std::vector<Ref<HNMSPCXMLElement>>& splitTasks, HNMSPCXMLElement& task,
                                          const std::optional<double>& taskEndDate,
                                          std::vector<Ref<HNMSPCXMLElement>>& zklxSplitTasks)
{
    if (splitTasks.size() < 2)
        mspiFailure("Minimum number of task splits must be 2.");
    Ref<HNMSPCXMLElement> split = HNMSPCXMLNode::elementWithName("split");
    if (Ref<HNMSPCXMLElement> type = mspChildElement(task, "type")) {
        size_t index = type->index();
        task.removeChild(type);
        task.insertChild(split, index);
    } else if (Ref<HNMSPCXMLElement> title = mspChildElement(task, "title")) {
        task.insertChild(split, title->index() + 1);
    } else {
        task.insertChild(split, 0);
    }
    if (taskEndDate) {
        std::string end = HNMSPIDateTimeUtilities::mppToZklxDateTime(SystemDate(*taskEndDate));
        if (Ref<HNMSPCXMLElement> element = mspChildElement(task, "end-date"))
            element->setStringValue(end);
        else
            task.addChildElementWithName("end-date", end);
        for (const char* name : {"locked-end-date", "end-constraint-date"})
            if (Ref<HNMSPCXMLElement> element = mspChildElement(task, name))
                element->setStringValue(end);
    }
    double effort = 0;
    for (const Ref<HNMSPCXMLElement>& piece : splitTasks) {
        Ref<HNMSPCXMLNode> id = piece->attributeForName("id");
        task.addChildElementWithName("child-task")
            ->setAttributeWithName("idref", id ? id->stringValue().value_or("") : std::string());
        if (std::optional<std::string> pieceEffort = mspChildText(*piece, "effort"))
            effort += std::strtod(pieceEffort->c_str(), nullptr);
        zklxSplitTasks.push_back(piece);
    }
    if (effort > 0) {
        std::string text = mspFormat("%.02f", effort);
        if (Ref<HNMSPCXMLElement> element = mspChildElement(task, "effort"))
            element->setStringValue(text);
        else
            task.insertChild(HNMSPCXMLNode::elementWithName("effort", text), split->index() + 1);
    }
}

void MSPIProjectMapper::addMspAssignmentsFromMap(const AssignmentMap& assignmentMap, HNMSPCXMLElement& mspdiTask,
                                                 HNMSPCXMLElement& toTask)
{
    if (assignmentMap.empty())
        return;
    std::optional<int64_t> uid = mspQueryInt(mspdiTask, "UID");
    if (!uid)
        return;
    auto found = assignmentMap.find(*uid);
    if (found == assignmentMap.end())
        return;
    for (const Ref<HNMSPCXMLElement>& assignment : found->second) {
        MSPIAssignmentMapper assignmentMapper(mapper_);
        if (Ref<HNMSPCXMLElement> element = assignmentMapper.newAssignmentFromMSPAssignment(*assignment))
            toTask.addChild(element);
    }
}

void MSPIProjectMapper::addChildTaskRef(const Ref<HNMSPCXMLElement>& childRef, HNMSPCXMLElement* group)
{
    std::vector<Ref<HNMSPCXMLNode>> children = group ? group->children() : std::vector<Ref<HNMSPCXMLNode>>();
    for (size_t i = children.size(); i-- > 0;) {
        const Ref<HNMSPCXMLNode>& child = children[i];
        if (child->kind() != HNMSPCXMLElementKind)
            continue;
        std::string name = child->name();
        if (name == "note" && child->index() > 0) {
            group->insertChild(childRef, child->index());
            return;
        }
        if (name == "child-task" || name == "static-cost" || name == "recalculate" || name == "type") {
            group->insertChild(childRef, child->index() + 1);
            return;
        }
    }
    mspiFailure("we should have found at least one required group task child element to insert a child task after.");
}

} // namespace zk
