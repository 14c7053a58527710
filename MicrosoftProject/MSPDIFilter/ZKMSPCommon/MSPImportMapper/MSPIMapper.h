#pragma once
// The frame of one scenario's import from an MS Project XML (MSPDI)
// document: the actual plan, or one baseline. It checks the document,
// reads the project-wide settings, lets the project mapper assemble the
// scenario, wraps it in a document with its header comments, and records
// the scenario in the package's table of contents, which all frames of one
// import share and change in place.
//
// Every per-object mapper reaches the shared state through its frame: the
// MSPDI project element, the save version, the baseline number, the
// identifier mapper, the schedule calendar and the UID counters.
//
// The MSPDI document and the plan documents are parsed with their default
// namespace cut out, so that path queries name plain elements.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIIdMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPINoteMapper.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>

namespace zk {

class MSPIExtendedAttributes;

// The caller's settings by the kInfo... keys; values are texts.
using MSPIInfo = std::map<std::string, std::string>;

class MSPIMapper : public RefCounted {
public:
    // `mspdiNamespace` is the default namespace cut from the MSPDI root.
    // A baseline number outside 0 to 10 throws.
    MSPIMapper(Ref<HNMSPCXMLDocument> mspdiXMLDoc, std::optional<std::string> mspdiNamespace,
               Ref<HNMSPCXMLDocument> zklxTemplateXmlDoc, Ref<HNMSPCXMLDocument> zklxTOCXmlDoc, const MSPIInfo& info);
    ~MSPIMapper() override;

    // Builds zklxXmlDoc (left null for a baseline without data) and updates
    // the table of contents. Throws MSPINamedException for a document that
    // is not MSPDI, std::logic_error for inconsistent input.
    void map();

    bool isBaselineScenario() const { return baselineNumber_ >= 0; }
    void expandGroupTask(const HNMSPCXMLElement& task);
    void updateTOCUserData();
    Ref<HNMSPCXMLElement> getGanttSettingsElement(std::string_view name, HNMSPCXMLElement& projectTOC);

    const std::string& importedProjectName() const { return importedProjectName_; }
    const std::string& mspProjectName() const { return mspProjectName_; }
    HNMSPCXMLElement& mspProject() const { return *mspProject_; }
    int64_t mspSaveVersion() const { return mspSaveVersion_; }
    const Ref<HNMSPCXMLDocument>& zklxXmlDoc() const { return zklxXmlDoc_; }
    const Ref<HNMSPCXMLDocument>& zklxTemplateXmlDoc() const { return zklxTemplateXmlDoc_; }
    int baselineNumber() const { return baselineNumber_; }
    int64_t mspStandardCalendarUID() const { return mspStandardCalendarUID_; }
    void setMspStandardCalendarUID(int64_t uid) { mspStandardCalendarUID_ = uid; }
    bool mspScheduleFromStart() const { return mspScheduleFromStart_; }
    void setMspScheduleFromStart(bool value) { mspScheduleFromStart_ = value; }
    const MSPIIdMapper& idMapper() const { return idMapper_; }
    HNMSPEScheduleCalendar* scheduleCalendar() const { return scheduleCalendar_.get(); }
    void setScheduleCalendar(Ref<HNMSPEScheduleCalendar> calendar) { scheduleCalendar_ = std::move(calendar); }
    int64_t& mspTaskMaxId() { return mspTaskMaxId_; }
    int64_t& mspResourceMaxId() { return mspResourceMaxId_; }
    MSPIUserDataTOCElements& userDataTOCElements() { return userDataTOCElements_; }
    // The project's custom-field definitions, read on first use.
    const MSPIExtendedAttributes& extendedAttributes();
    // Whether the document holds a task of that UID (in this scenario).
    bool hasTaskWithUID(int64_t uid);

private:
    bool hasBaselineData();
    void readProjectSettings();
    Ref<HNMSPCXMLElement> ganttAnchor(size_t index, HNMSPCXMLElement& projectTOC);
    Ref<HNMSPCXMLElement> lastElementBeforeGanttSettings(HNMSPCXMLElement& projectTOC);
    void updateTOC(const std::string& scenarioID);
    std::string currencyPattern() const;

    std::string importedFormat_ = "MSPDI";
    std::string importedProjectName_;
    std::string mspProjectName_;
    Ref<HNMSPCXMLDocument> mspDocument_;
    std::optional<std::string> mspdiNamespace_;
    Ref<HNMSPCXMLDocument> zklxTemplateXmlDoc_;
    Ref<HNMSPCXMLDocument> zklxTOCXmlDoc_;
    Ref<HNMSPCXMLDocument> zklxXmlDoc_;
    MSPIInfo info_;
    Ref<HNMSPCXMLElement> mspProject_;
    int64_t mspSaveVersion_ = 9;
    int64_t mspMinutesPerDay_ = -1;
    int64_t mspMinutesPerWeek_ = -1;
    int64_t mspDaysPerMonth_ = -1;
    int64_t mspWeekStartDay_ = -1;
    int64_t mspDurationFormat_ = -1;
    int64_t mspStandardCalendarUID_ = -1;
    bool mspScheduleFromStart_ = true;
    MSPIIdMapper idMapper_;
    Ref<HNMSPEScheduleCalendar> scheduleCalendar_;
    int baselineNumber_ = -1;
    bool isFirstBaseline_ = true;
    bool userDataChanged_ = false;
    MSPIUserDataTOCElements userDataTOCElements_;
    int64_t mspTaskMaxId_ = 0;
    int64_t mspResourceMaxId_ = 0;
    std::string currencySymbol_ = "$";
    int64_t currencyDigits_ = 2;
    int64_t currencySymbolPosition_ = 0;
    std::optional<std::string> expandedTaskIDsString_;
    std::unique_ptr<MSPIExtendedAttributes> extendedAttributes_;
    std::optional<std::set<int64_t>> taskUIDs_;
};

} // namespace zk
