#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIProjectMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIAssignmentMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPICalendarMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIResourceMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPITaskMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPITimephasedDataMapper.h"
#include "Platform/Foundation/Calendar.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zk {
namespace {

// Today at the given wall-clock time in the user's zone, as MSPDI text.
std::optional<std::string> todayAt(int64_t hour, int64_t minute, int64_t second)
{
    const Calendar& calendar = Calendar::cachedCalendar();
    DateComponents today = calendar.components(SystemDate::now());
    DateComponents at;
    at.year = today.year;
    at.month = today.month;
    at.day = today.day;
    at.hour = hour;
    at.minute = minute;
    at.second = second;
    std::optional<SystemDate> date = calendar.dateFromComponents(at);
    if (!date)
        return std::nullopt;
    return HNMSPIDateTimeUtilities::mppToMspdiDateTime(*date);
}

std::string elementText(const HNMSPCXMLNode& parent, std::string_view name)
{
    Ref<HNMSPCXMLElement> child = mspiChildElement(parent, name);
    return child ? child->stringValue().value_or("") : std::string();
}

std::string attributeText(const HNMSPCXMLElement& element, std::string_view name)
{
    Ref<HNMSPCXMLNode> attribute = element.attributeForName(name);
    return attribute ? attribute->stringValue().value_or("") : std::string();
}

// The first calendar of the list that is a base calendar.
Ref<HNMSPISingleCalendarReader> firstBaseCalendar(const ValueArray& calendars)
{
    for (const Value& value : calendars)
        if (Ref<HNMSPISingleCalendarReader> calendar = xqObjectAs<HNMSPISingleCalendarReader>(value))
            if (mspiBool(*calendar, "IsBaseCalendar").value_or(false))
                return calendar;
    return nullptr;
}

} // namespace

HNMSPIProjectMapper::HNMSPIProjectMapper(HNMSPIMapper& mapper, int64_t* mspTaskMaxId, int64_t* mspResourceMaxId,
                                         MSPIUserDataTOCElements& userDataTOCElements)
    : HNMSPIObjectMapperBase(mapper), zklxTemplateXmlDoc_(mapper.zklxTemplateXmlDoc()), mspTaskMaxId_(mspTaskMaxId),
      mspResourceMaxId_(mspResourceMaxId), userDataTOCElements_(userDataTOCElements)
{
}

std::string HNMSPIProjectMapper::getTempSplitTaskID()
{
    return "split-" + std::to_string(++splitTaskID_);
}

Ref<HNMSPCXMLElement> HNMSPIProjectMapper::newScenarioFromMSPProject(HNMSPIXQuery& project)
{
    Ref<HNMSPCXMLElement> templateRoot = zklxTemplateXmlDoc_ ? zklxTemplateXmlDoc_->rootElement() : nullptr;
    std::string rootName = templateRoot ? templateRoot->name() : std::string();
    mspiAssert(rootName == "scenario",
               "*** ERROR: Invalid root element of template: '" + rootName + "'. Must be 'scenario'.");
    Ref<HNMSPCXMLElement> scenario = HNMSPCXMLNode::elementWithName("scenario");
    scenario->addNamespace(HNMSPCXMLNode::namespaceWithName("", kZarvik2Namespace));

    if (std::optional<std::string> title = mspiString(project, "Title"); title && !title->empty())
        mspProjectName_ = *title;
    else if (std::optional<std::string> name = mspiString(project, "Name"); name && !name->empty())
        mspProjectName_ = std::filesystem::path(*name).replace_extension().string();
    else
        mspProjectName_ = mapper_.importedProjectName();

    mapper_.setIdMapper(std::make_unique<HNMSPIIdMapper>());
    mapper_.setHammockMapper(std::make_unique<HNMSPIHammockTaskMapper>());

    mspScheduleFromStart_ = mspiBool(project, "ScheduleFromStart").value_or(true);
    mapper_.setMspScheduleFromStart(mspScheduleFromStart_);
    if (!mspScheduleFromStart_)
        scenario->setAttributeWithName("fixed-end", std::string_view("true"));

    if (mspScheduleFromStart_) {
        mspStartDate_ = mspiString(project, "StartDate");
        if (!mspStartDate_ || mspStartDate_->empty())
            mspStartDate_ = todayAt(0, 0, 0);
        mspiAssert(mspStartDate_ && !mspStartDate_->empty(),
                   "Failed to find start date for the project scheduled from start.");
        if (std::optional<std::string> date = HNMSPIDateTimeUtilities::mspdiToZklxDateTime(*mspStartDate_))
            scenario->addChildElementWithName("start-date", *date);
    } else {
        mspFinishDate_ = mspiString(project, "FinishDate");
        if (!mspFinishDate_ || mspFinishDate_->empty())
            mspFinishDate_ = todayAt(23, 59, 59);
        mspiAssert(mspFinishDate_ && !mspFinishDate_->empty(),
                   "Failed to find finish date for the project scheduled from end.");
        if (std::optional<std::string> date = HNMSPIDateTimeUtilities::mspdiToZklxDateTime(*mspFinishDate_))
            scenario->addChildElementWithName("end-date", *date);
    }

    if (std::optional<int64_t> workFormat = mspiInt(project, "WorkFormat")) {
        if (*workFormat >= 3 && *workFormat <= 5)
            scenario->addChildElementWithName("granularity", "days");
        else if (*workFormat == 2)
            scenario->addChildElementWithName("granularity", "hours");
    }

    scenario->addComment("  Resources  ");
    mapper_.log("    Adding top resource ......");
    Ref<HNMSPCXMLElement> topResource = addTopResourceToScenario(*scenario, project);

    Error error;
    ValueArray resources = project.objectsForXQuery("Resources/Resource", &error);
    mapper_.log(mspiFormat("    Mapping %lu Resources ...", static_cast<unsigned long>(resources.size())));
    if (!resources.empty())
        addMspResources(resources, *scenario, *topResource);

    scenario->addComment("  Tasks  ");
    scenario->addChildElementWithName("top-task")->setAttributeWithName("idref", std::string_view("t-1"));
    Ref<HNMSPCXMLElement> topTask = scenario->addChildElementWithName("task");
    topTask->setAttributeWithName("id", std::string_view("t-1"));
    topTask->addChildElementWithName("type", "group");

    error = Error();
    ValueArray assignments = project.objectsForXQuery("Assignments/Assignment", &error);
    mapper_.log(mspiFormat("    Mapping %d Assignments ...", int(assignments.size())));
    AssignmentMap assignmentMap = newAssignmentMapWithMspAssignments(assignments);

    error = Error();
    ValueArray tasks = project.objectsForXQuery("Tasks/Task", &error);
    buildMspTasks(tasks, assignmentMap, resources, *scenario, *topTask);
    buildTaskGroupsWithTopGroupTask(topTask);

    scenario->addComment("  Critical Path  ");
    for (const Ref<HNMSPCXMLElement>& path : templateRoot->elementsForName("critical-path")) {
        Ref<HNMSPCXMLNode> copy = path->copy();
        scenario->addChild(copy);
    }
    return scenario;
}

Ref<HNMSPCXMLElement> HNMSPIProjectMapper::addTopResourceToScenario(HNMSPCXMLElement& scenario,
                                                                    HNMSPIXQuery& project)
{
    scenario.addChildElementWithName("top-resource")->setAttributeWithName("idref", std::string_view("r-1"));
    Ref<HNMSPCXMLElement> topResource = HNMSPCXMLNode::elementWithName("resource");
    topResource->setAttributeWithName("id", std::string_view("r-1"));
    topResource->addChildElementWithName("type", "Group");

    Ref<HNMSPISingleCalendarReader> chosen;
    Error error;
    if (std::optional<std::string> name = mspiString(project, "DefaultCalendarName"); name && !name->empty()) {
        ValueArray named = project.objectsForXQuery("Calendars/Calendar[Name=\"" + *name + "\"]", &error);
        if ((chosen = firstBaseCalendar(named)))
            mapper_.log(mspiFormat("      The main base (Project) calendar was found at UID=%d. Name=%s",
                                   int(mspiInt(*chosen, "UID").value_or(-1)), name->c_str()));
    }
    error = Error();
    ValueArray standard = project.objectsForXQuery("Calendars/Calendar[Name=\"Standard\"]", &error);
    if (Ref<HNMSPISingleCalendarReader> calendar = firstBaseCalendar(standard)) {
        mapper_.log(mspiFormat("      The main base Standard calendar was found at UID=%d.",
                               int(mspiInt(*calendar, "UID").value_or(-1))));
        chosen = calendar;
    }
    mspiAssert(chosen && mspiBool(*chosen, "IsBaseCalendar").value_or(false),
               "MSPDI 'Standard' Calendar is not a base calendar.");
    mapper_.setMspStandardCalendarUID(mspiInt(*chosen, "UID").value_or(-1));

    Ref<HNMSPCXMLElement> schedule = HNMSPICalendarMapper(mapper_).newScheduleFromMSPCalendar(*chosen, nullptr);
    topResource->addComment("  Project Schedule  ");
    topResource->addChild(schedule);
    scenario.addChild(topResource);
    Ref<HNMSPCXMLNode> copy = schedule->copy();
    mapper_.setScheduleCalendar(
        HNMSPEScheduleCalendar::withZklxSchedule(static_cast<HNMSPCXMLElement*>(copy.get())));
    return topResource;
}

void HNMSPIProjectMapper::addMspResources(const ValueArray& resources, HNMSPCXMLElement& scenario,
                                          HNMSPCXMLElement& topResource)
{
    std::vector<Ref<HNMSPCXMLElement>> kept;
    for (const Value& value : resources) {
        Ref<HNMSPISingleResourceReader> resource = xqObjectAs<HNMSPISingleResourceReader>(value);
        mspiAssert(resource != nullptr, "Expected MSPISingleResourceReader as a Resource object.");
        if (mspiInt(*resource, "UID").value_or(-1) == 0)
            continue;
        HNMSPIResourceMapper resourceMapper(mapper_, userDataTOCElements_, mspResourceMaxId_);
        Ref<HNMSPCXMLElement> element = resourceMapper.newResourceFromMSPResource(*resource);
        if (resourceMapper.userDataChanged())
            userDataChanged_ = true;
        if (!element)
            continue;
        topResource.addChildElementWithName("child-resource")->setAttributeWithName("idref", attributeText(*element, "id"));
        kept.push_back(element);
    }
    for (const Ref<HNMSPCXMLElement>& element : kept)
        scenario.addChild(element);
}

HNMSPIProjectMapper::AssignmentMap HNMSPIProjectMapper::newAssignmentMapWithMspAssignments(const ValueArray& assignments)
{
    AssignmentMap map;
    for (const Value& value : assignments) {
        Ref<HNMSPISingleAssignmentReader> assignment = xqObjectAs<HNMSPISingleAssignmentReader>(value);
        mspiAssert(assignment != nullptr, "Expected MSPISingleAssignmentReader as a Assignment object.");
        std::optional<int64_t> taskUID = mspiInt(*assignment, "TaskUID");
        std::optional<int64_t> resourceUID = mspiInt(*assignment, "ResourceUID");
        if (!taskUID || !resourceUID || *resourceUID < 0)
            continue;
        map[*taskUID].push_back(value);
    }
    return map;
}

void HNMSPIProjectMapper::buildMspTasks(const ValueArray& tasks, const AssignmentMap& assignmentMap,
                                        const ValueArray& resources, HNMSPCXMLElement& scenario,
                                        HNMSPCXMLElement& topGroupTask)
{
    mapper_.log(mspiFormat("    Mapping %d MSP Tasks ......", int(tasks.size())));
    std::vector<Ref<HNMSPCXMLElement>> kept;
    std::vector<Ref<HNMSPCXMLElement>> splitPieces;
    bool rootSeen = false;
    for (const Value& value : tasks) {
        Ref<HNMSPISingleTaskReader> task = xqObjectAs<HNMSPISingleTaskReader>(value);
        mspiAssert(task != nullptr, "Expected MSPISingleTaskReader as a Task object.");
        int64_t outlineLevel = mspiInt(*task, "OutlineLevel").value_or(0);
        mspiAssert(outlineLevel >= 0, mspiFormat("Unexpected outline level %d found in task (UID=%s)",
                                                 int(outlineLevel), mspiString(*task, "UID").value_or("").c_str()));
        if (mspiBool(*task, "IsNull").value_or(false))
            continue;

        HNMSPITaskMapper taskMapper(mapper_, mspScheduleFromStart_, userDataTOCElements_, mspTaskMaxId_);
        Ref<HNMSPCXMLElement> element = taskMapper.newTaskFromMSPTask(*task);
        if (!element)
            continue;
        mspTaskUIDs_.push_back(taskMapper.mspTaskUID());
        mspTaskUIDToZklxTaskMap_[taskMapper.mspTaskUID()] = element;
        if (taskMapper.userDataChanged())
            userDataChanged_ = true;

        bool summary = mspiBool(*task, "Summary").value_or(false);
        bool group = elementText(*element, "type") == "group";
        mspiAssert(summary == group, "MSPDI Summary Task must be mapped to ZKLX Group Task.");

        if (taskMapper.mspTaskUID() == 0) {
            mspiAssert(!rootSeen, "Duplicate tasks with UID=0 found in the source document.");
            rootSeen = true;
            mspiAssert(outlineLevel == 0 && summary, "This does not seem like a MS Project root task.");
            for (const char* name : {"start-date", "end-date"})
                if (Ref<HNMSPCXMLElement> date = mspiChildElement(*element, name)) {
                    date->detach();
                    topGroupTask.addChild(date);
                }
            mspTaskUIDToZklxTaskMap_.erase(0);
            continue;
        }

        if (!summary) {
            HNMSPITimephasedDataMapper timephased(mapper_);
            std::vector<Ref<HNMSPCXMLElement>> pieces = timephased.newSplitTasksFromMspdiTask(*task);
            if (!pieces.empty()) {
                mspiAssert(pieces.size() >= 2, "Minimum number of task splits must be 2.");
                // The pieces are the task's children; each element goes
                // where the plan's reader looks for it.
                Ref<HNMSPCXMLElement> split = HNMSPCXMLNode::elementWithName("split");
                if (Ref<HNMSPCXMLElement> type = mspiChildElement(*element, "type"))
                    type->detach();
                mspiInsertTaskChild(*element, split);
                if (std::optional<SystemDate> end = timephased.taskEndDate()) {
                    std::string text = HNMSPIDateTimeUtilities::mppToZklxDateTime(*end);
                    if (Ref<HNMSPCXMLElement> date = mspiChildElement(*element, "end-date"))
                        date->setStringValue(text);
                    else
                        mspiInsertTaskChild(*element, HNMSPCXMLNode::elementWithName("end-date", text));
                    for (const char* name : {"locked-end-date", "end-constraint-date"})
                        if (Ref<HNMSPCXMLElement> date = mspiChildElement(*element, name))
                            date->setStringValue(text);
                }
                double effort = 0;
                for (const Ref<HNMSPCXMLElement>& piece : pieces) {
                    Ref<HNMSPCXMLElement> reference = HNMSPCXMLNode::elementWithName("child-task");
                    reference->setAttributeWithName("idref", attributeText(*piece, "id"));
                    mspiInsertTaskChild(*element, reference);
                    std::string pieceEffort = elementText(*piece, "effort");
                    if (!pieceEffort.empty())
                        effort += std::strtod(pieceEffort.c_str(), nullptr);
                    splitPieces.push_back(piece);
                }
                if (effort > 0) {
                    std::string text = mspiFormat("%.02f", effort);
                    if (Ref<HNMSPCXMLElement> existing = mspiChildElement(*element, "effort"))
                        existing->setStringValue(text);
                    else
                        mspiInsertTaskChild(*element, HNMSPCXMLNode::elementWithName("effort", text));
                }
            }
        }
        if (elementText(*element, "type") == "group")
            mapper_.expandGroupTask(*element);
        kept.push_back(element);
        if (!summary)
            addMspAssignmentsFromMap(assignmentMap, *task, *element, resources);
    }
    for (const Ref<HNMSPCXMLElement>& element : kept)
        scenario.addChild(element);
    for (const Ref<HNMSPCXMLElement>& piece : splitPieces) {
        scenario.addChild(piece);
        std::string temporary = attributeText(*piece, "id");
        ++*mspTaskMaxId_;
        std::string id = mapper_.idMapper()->taskIdFromMspdiUID(std::to_string(*mspTaskMaxId_));
        piece->setAttributeWithName("id", id);
        Error error;
        for (const Value& reference :
             scenario.objectsForXQuery("task/child-task[@idref='" + temporary + "']", &error))
            if (Ref<HNMSPCXMLElement> element = xqObjectAs<HNMSPCXMLElement>(reference))
                element->setAttributeWithName("idref", id);
    }
}

void HNMSPIProjectMapper::addMspAssignmentsFromMap(const AssignmentMap& assignmentMap, HNMSPIXQuery& task,
                                                   HNMSPCXMLElement& element, const ValueArray& resources)
{
    if (assignmentMap.empty())
        return;
    std::optional<int64_t> uid = mspiInt(task, "UID");
    if (!uid)
        return;
    auto found = assignmentMap.find(*uid);
    if (found == assignmentMap.end())
        return;
    for (const Value& value : found->second) {
        Ref<HNMSPISingleAssignmentReader> assignment = xqObjectAs<HNMSPISingleAssignmentReader>(value);
        if (!assignment)
            continue;
        if (Ref<HNMSPCXMLElement> made =
                HNMSPIAssignmentMapper(mapper_).newAssignmentFromMSPAssignment(*assignment, resources))
            element.addChild(made);
    }
}

void HNMSPIProjectMapper::buildTaskGroupsWithTopGroupTask(const Ref<HNMSPCXMLElement>& topGroupTask)
{
    HNMSPIMPPAbsProjectReader* project = mapper_.mspProject();
    HNMSPIMPPAbsTaskReader* taskReader = project ? project->taskReader() : nullptr;
    mspiAssert(taskReader != nullptr, "Failed to get Task Reader from the mapper.");
    const std::map<int32_t, int32_t>& parentMap = taskReader->parentTaskMap();

    // Row numbers looked up once; UIDs whose lookup fails sort as equal.
    std::map<int64_t, std::optional<int32_t>> rows;
    for (int64_t uid : mspTaskUIDs_) {
        int32_t id = 0;
        Error error;
        rows[uid] = taskReader->taskID(&id, int32_t(uid), &error) ? std::optional<int32_t>(id) : std::nullopt;
    }
    std::vector<int64_t> ordered = mspTaskUIDs_;
    std::stable_sort(ordered.begin(), ordered.end(), [&](int64_t a, int64_t b) {
        const std::optional<int32_t>& rowA = rows[a];
        const std::optional<int32_t>& rowB = rows[b];
        return rowA && rowB && *rowA < *rowB;
    });
    for (int64_t uid : ordered) {
        auto parent = parentMap.find(int32_t(uid));
        if (parent == parentMap.end() || parent->second < 0)
            continue;
        auto element = mspTaskUIDToZklxTaskMap_.find(uid);
        if (element == mspTaskUIDToZklxTaskMap_.end())
            continue;
        Ref<HNMSPCXMLElement> group;
        if (parent->second == 0) {
            group = topGroupTask;
        } else if (auto found = mspTaskUIDToZklxTaskMap_.find(parent->second); found != mspTaskUIDToZklxTaskMap_.end()) {
            group = found->second;
        }
        if (!group)
            continue;
        Ref<HNMSPCXMLElement> reference = HNMSPCXMLNode::elementWithName("child-task");
        reference->setAttributeWithName("idref", attributeText(*element->second, "id"));
        addChildTaskRef(reference, group);
    }
}

void HNMSPIProjectMapper::addChildTaskRef(const Ref<HNMSPCXMLElement>& childRef, const Ref<HNMSPCXMLElement>& group)
{
    if (!childRef || !group)
        return;
    std::vector<Ref<HNMSPCXMLNode>> children = group->children();
    for (size_t at = children.size(); at > 0; --at) {
        const Ref<HNMSPCXMLNode>& child = children[at - 1];
        if (child->kind() != HNMSPCXMLElementKind)
            continue;
        std::string name = child->name();
        if (name == "note") {
            mspiAssert(at - 1 > 0,
                       "we should have found at least one required group task child element to insert a child task after.");
            group->insertChild(childRef, child->index());
            return;
        }
        if (name == "child-task" || name == "static-cost" || name == "recalculate" || name == "type") {
            if (name == "type") {
                Ref<HNMSPCXMLNode> parent = group->parent();
                mspiAssert(parent && parent->name() == "scenario",
                           "it's probably only ok to get this far on the root task");
            }
            mspiInsertAfter(*group, childRef, *child);
            return;
        }
    }
    mspiAssert(false, "we should have found at least one required group task child element to insert a child task after.");
}

} // namespace zk
