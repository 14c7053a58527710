#pragma once
// The frame of the MSPDI export: it holds the plan documents (the edited
// scenario, the table of contents and the baselines shown for comparison),
// the document being written, the translation of plan identifiers into MS
// Project UIDs and the state the per-object mappers share; `map` builds the
// MS Project XML document from the scenario.
//
// Every export numbers its records afresh: task and resource IDs from 0,
// assignment and calendar UIDs from 1. The counters are process state, so
// one export runs at a time in a process.
//
// Broken input and broken bookkeeping are std::logic_error with a fixed
// message; the driver catches them and fails the export.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk {

class MSPECalendarMapper;
class MSPEProjectMapper;

// Plan identifiers ("t12", "r3") to MS Project UID texts.
class MSPEIdMapper {
public:
    // Both must begin with "r" and "t".
    MSPEIdMapper(std::optional<std::string> topResourceId, std::optional<std::string> topTaskId);
    // "" for an empty identifier; "0" for the top one; the text after the
    // letter when its number is 1 or more (leading zeros kept), else "".
    std::string taskUIDFromZklxId(std::string_view zklxId) const;
    std::string resourceUIDFromZklxResourceId(std::string_view zklxId) const;

private:
    std::string topResourceId_;
    std::string topTaskId_;
};

// One baseline scenario document, looked up by plan identifiers.
class MSPEBaseline {
public:
    explicit MSPEBaseline(Ref<HNMSPCXMLDocument> document);
    MSPENode getTaskById(const std::string& id) const;
    MSPENode getResourceById(const std::string& id) const;
    MSPENode getAssignmentByTaskId(const std::string& taskId, const std::string& resourceId) const;

private:
    Ref<HNMSPCXMLDocument> document_;
    std::map<std::string, MSPENode> tasks_;
    std::map<std::string, MSPENode> resources_;
    std::map<std::pair<std::string, std::string>, MSPENode> assignments_;
};

class MSPEMapper {
public:
    MSPEMapper(Ref<HNMSPCXMLDocument> zklxXmlDoc, Ref<HNMSPCXMLDocument> zklxTOCXmlDoc,
               const std::vector<Ref<HNMSPCXMLDocument>>& baselineXMLDocArray);
    ~MSPEMapper();
    MSPEMapper(const MSPEMapper&) = delete;
    MSPEMapper& operator=(const MSPEMapper&) = delete;

    // Builds the MSPDI document; none when there is no scenario document or
    // its root is not "scenario".
    void map();
    MSPEWriter* mspdiXmlDoc() const { return mspdi_.get(); }

    int fiterType() const { return 1; }
    MSPENode zklxScenario() const;
    MSPENode zklxTOC() const;
    const std::vector<MSPEBaseline>& zklxBaselines() const { return baselines_; }
    MSPEWriter& writer() { return *writer_; }
    MSPENode mspdiProject() const { return writer_ ? writer_->root() : nullptr; }
    const MSPEIdMapper& idMapper() const;
    void setIdMapper(MSPEIdMapper idMapper) { idMapper_ = std::move(idMapper); }
    MSPEProjectMapper* projectMapper() const { return projectMapper_; }
    MSPECalendarMapper& calendarMapper() { return *calendarMapper_; }

    // The registries of custom data keys: key name to field id text.
    std::map<std::string, std::string>& extendedAttributeIds(bool isTask)
    {
        return isTask ? taskExtendedAttributeIds_ : resourceExtendedAttributeIds_;
    }

    static void initialize();
    static int64_t nextTaskID();
    static int64_t nextResourceID();
    static int64_t nextAssignmentUID();
    static int64_t nextCalendarUID();

private:
    Ref<HNMSPCXMLDocument> zklxXmlDoc_;
    Ref<HNMSPCXMLDocument> zklxTOCXmlDoc_;
    std::vector<MSPEBaseline> baselines_;
    std::unique_ptr<MSPEWriter> writer_;
    std::unique_ptr<MSPEWriter> mspdi_;
    std::optional<MSPEIdMapper> idMapper_;
    MSPEProjectMapper* projectMapper_ = nullptr;
    std::unique_ptr<MSPECalendarMapper> calendarMapper_;
    std::map<std::string, std::string> taskExtendedAttributeIds_;
    std::map<std::string, std::string> resourceExtendedAttributeIds_;
};

} // namespace zk
