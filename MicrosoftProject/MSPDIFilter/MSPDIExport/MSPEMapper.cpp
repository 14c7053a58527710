#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECalendarMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEProjectMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"

#include <libxml/tree.h>

#include <ctime>
#include <functional>

namespace zk {

namespace {

int64_t taskIDCounter = 0;
int64_t resourceIDCounter = 0;
int64_t assignmentUIDCounter = 1;
int64_t calendarUIDCounter = 1;

MSPENode rootOf(const Ref<HNMSPCXMLDocument>& document)
{
    return document ? xmlDocGetRootElement(document->xmlDoc()) : nullptr;
}

// The text after the letter when its number is 1 or more.
std::string uidFromId(std::string_view id, char letter, const std::string& top, const char* message)
{
    if (id.empty())
        return {};
    if (id.front() != letter)
        mspiFailure(std::string(message) + std::string(id));
    if (id == top)
        return "0";
    std::string rest(id.substr(1));
    return std::atol(rest.c_str()) >= 1 ? rest : std::string();
}

// The platform's default description of a date: "2027-01-04 08:00:00 +0000".
std::string dateDescription()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

} // namespace

MSPEIdMapper::MSPEIdMapper(std::optional<std::string> topResourceId, std::optional<std::string> topTaskId)
{
    if (!topResourceId || topResourceId->empty() || topResourceId->front() != 'r')
        mspiFailure("Invalid format of ZKLX top Resource ID (must begin with 'r'): " + topResourceId.value_or(""));
    if (!topTaskId || topTaskId->empty() || topTaskId->front() != 't')
        mspiFailure("Invalid format of ZKLX top Task ID (must begin with 't'): " + topTaskId.value_or(""));
    topResourceId_ = *topResourceId;
    topTaskId_ = *topTaskId;
}

std::string MSPEIdMapper::taskUIDFromZklxId(std::string_view id) const
{
    return uidFromId(id, 't', topTaskId_, "Invalid format of ZKLX Task ID (must begin with 't'): ");
}

std::string MSPEIdMapper::resourceUIDFromZklxResourceId(std::string_view id) const
{
    return uidFromId(id, 'r', topResourceId_, "Invalid format of ZKLX Resource ID (must begin with 'r'): ");
}

MSPEBaseline::MSPEBaseline(Ref<HNMSPCXMLDocument> document) : document_(std::move(document))
{
    MSPENode root = rootOf(document_);
    if (!root)
        return;
    for (MSPENode child = root->children; child; child = child->next) {
        if (mspeIsNamed(child, "task")) {
            if (std::optional<std::string> id = mspeAttribute(child, "id"))
                tasks_[*id] = child;
        } else if (mspeIsNamed(child, "resource")) {
            if (std::optional<std::string> id = mspeAttribute(child, "id"))
                resources_[*id] = child;
        }
    }
    // Assignments anywhere in the document, by their parent's id and their
    // resource; the last one found wins.
    std::function<void(MSPENode)> walk = [&](MSPENode node) {
        for (MSPENode child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (mspeIsNamed(child, "assignment")) {
                std::optional<std::string> resource = mspeAttribute(child, "idref");
                std::optional<std::string> task = mspeAttribute(node, "id");
                if (resource && task)
                    assignments_[{*task, *resource}] = child;
            }
            walk(child);
        }
    };
    walk(root);
}

MSPENode MSPEBaseline::getTaskById(const std::string& id) const
{
    auto found = tasks_.find(id);
    return found == tasks_.end() ? nullptr : found->second;
}

MSPENode MSPEBaseline::getResourceById(const std::string& id) const
{
    auto found = resources_.find(id);
    return found == resources_.end() ? nullptr : found->second;
}

MSPENode MSPEBaseline::getAssignmentByTaskId(const std::string& taskId, const std::string& resourceId) const
{
    auto found = assignments_.find({taskId, resourceId});
    return found == assignments_.end() ? nullptr : found->second;
}

MSPEMapper::MSPEMapper(Ref<HNMSPCXMLDocument> zklxXmlDoc, Ref<HNMSPCXMLDocument> zklxTOCXmlDoc,
                       const std::vector<Ref<HNMSPCXMLDocument>>& baselineXMLDocArray)
    : zklxXmlDoc_(std::move(zklxXmlDoc)), zklxTOCXmlDoc_(std::move(zklxTOCXmlDoc))
{
    initialize();
    baselines_.reserve(baselineXMLDocArray.size());
    for (const Ref<HNMSPCXMLDocument>& document : baselineXMLDocArray)
        baselines_.emplace_back(document);
}

MSPEMapper::~MSPEMapper() = default;

void MSPEMapper::initialize()
{
    taskIDCounter = 0;
    resourceIDCounter = 0;
    assignmentUIDCounter = 1;
    calendarUIDCounter = 1;
}

int64_t MSPEMapper::nextTaskID() { return taskIDCounter++; }
int64_t MSPEMapper::nextResourceID() { return resourceIDCounter++; }
int64_t MSPEMapper::nextAssignmentUID() { return assignmentUIDCounter++; }
int64_t MSPEMapper::nextCalendarUID() { return calendarUIDCounter++; }

MSPENode MSPEMapper::zklxScenario() const { return rootOf(zklxXmlDoc_); }

MSPENode MSPEMapper::zklxTOC() const { return rootOf(zklxTOCXmlDoc_); }

const MSPEIdMapper& MSPEMapper::idMapper() const
{
    if (!idMapper_)
        mspiFailure("The identifier mapper is not set.");
    return *idMapper_;
}

void MSPEMapper::map()
{
    initialize();
    mspdi_.reset();
    MSPENode scenario = zklxScenario();
    if (!mspeIsNamed(scenario, "scenario"))
        return;
    writer_ = std::make_unique<MSPEWriter>();
    calendarMapper_ = std::make_unique<MSPECalendarMapper>(*this);
    taskExtendedAttributeIds_.clear();
    resourceExtendedAttributeIds_.clear();
    {
        MSPEProjectMapper project(*this);
        projectMapper_ = &project;
        struct Clear {
            MSPEProjectMapper*& slot;
            ~Clear() { slot = nullptr; }
        } clear{projectMapper_};
        project.newProjectFromZKLXScenario(scenario);
    }
    writer_->comment(writer_->root(),
                     "  " + dateDescription() + ": Zarvik " + std::string(kZarvikAppVerion) + " MSPDI Exporter.  ");
    mspdi_ = std::move(writer_);
}

} // namespace zk
