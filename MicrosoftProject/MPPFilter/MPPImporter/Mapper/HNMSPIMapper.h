#pragma once
// The import mapping frame: maps one scenario of an MPP file (the actual
// plan, or one baseline 0 to 10) into one plan scenario document, and
// records the scenario in the package's table of contents, which all frames
// of one import share and change in place.
//
// It is also the shared context of the per-object mappers: the project
// reader they query, the identifier and hammock mappers, the schedule
// calendar of the project, the versions and the baseline number.
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIHammockTaskMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIIdMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPINoteMapper.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zk {

class HNMSPIMPPAbsReader;
class HNMSPIMPPAbsProjectReader;
class HNMSPIProjectMapper;

// One line of the import's progress log; an empty one logs to the process log.
using MSPILog = std::function<void(const std::string&)>;

class HNMSPIMapper {
public:
    // The info dictionary holds the scenario name (required), the project
    // name and, for a baseline, its number. A baseline number outside 0 to
    // 10 is a consistency failure.
    HNMSPIMapper(HNMSPIMPPAbsReader& mspDocument, const Ref<HNMSPCXMLDocument>& zklxTemplateXmlDoc,
                 const Ref<HNMSPCXMLDocument>& zklxTOCXmlDoc, const ValueDictionary& info, MSPILog log);
    ~HNMSPIMapper();

    // Builds the scenario document and updates the table of contents;
    // afterwards zklxXmlDoc() holds the document, or null when the scenario
    // has no data.
    void map();

    bool isBaselineScenario() const { return baselineNumber_ >= 0; }
    void expandGroupTask(const HNMSPCXMLElement& task);
    void updateTOCUserData();
    Ref<HNMSPCXMLElement> getGanttSettingsElement(std::string_view name, HNMSPCXMLElement& projectTOC);
    // The element after which a Gantt setting of that index goes; an index
    // past the names stands for the place after all of them.
    Ref<HNMSPCXMLElement> getPrevGanttSettingsElementForNameIndex(size_t index, HNMSPCXMLElement& projectTOC);
    Ref<HNMSPCXMLElement> getLastElementBeforeGanttSettingsInProjectTOC(HNMSPCXMLElement& projectTOC);
    // "$1,234.56" and the like: the currency settings as a sample amount.
    static std::string currencyPattern(const std::string& symbol, int64_t digits, int64_t position);

    const std::string& importedProjectName() const { return importedProjectName_; }
    const std::string& mspProjectName() const { return mspProjectName_; }
    HNMSPIMPPAbsProjectReader* mspProject() const { return mspProject_; }
    HNMSPIXQuery& mspProjectQuery() const;
    int64_t mspSaveVersion() const { return mspSaveVersion_; }
    const Ref<HNMSPCXMLDocument>& zklxXmlDoc() const { return zklxXmlDoc_; }
    const Ref<HNMSPCXMLDocument>& zklxTOCXmlDoc() const { return zklxTOCXmlDoc_; }
    const Ref<HNMSPCXMLDocument>& zklxTemplateXmlDoc() const { return zklxTemplateXmlDoc_; }
    int32_t baselineNumber() const { return baselineNumber_; }
    HNMSPIProjectMapper* projectMapper() const { return projectMapper_.get(); }
    int32_t mppVersion() const { return mppVersion_; }

    int64_t mspStandardCalendarUID() const { return mspStandardCalendarUID_; }
    void setMspStandardCalendarUID(int64_t uid) { mspStandardCalendarUID_ = uid; }
    bool mspScheduleFromStart() const { return mspScheduleFromStart_; }
    void setMspScheduleFromStart(bool fromStart) { mspScheduleFromStart_ = fromStart; }
    HNMSPIIdMapper* idMapper() const { return idMapper_.get(); }
    void setIdMapper(std::unique_ptr<HNMSPIIdMapper> idMapper) { idMapper_ = std::move(idMapper); }
    const HNMSPEScheduleCalendar* scheduleCalendar() const { return scheduleCalendar_.get(); }
    void setScheduleCalendar(Ref<HNMSPEScheduleCalendar> calendar) { scheduleCalendar_ = std::move(calendar); }
    HNMSPIHammockTaskMapper* hammockMapper() const { return hammockMapper_.get(); }
    void setHammockMapper(std::unique_ptr<HNMSPIHammockTaskMapper> mapper) { hammockMapper_ = std::move(mapper); }

    void log(const std::string& line) const;

private:
    std::string importedFormat_ = "MPP";
    std::string importedProjectName_;
    std::string mspProjectName_;
    HNMSPIMPPAbsReader& mspDocument_;
    Ref<HNMSPCXMLDocument> zklxTemplateXmlDoc_;
    Ref<HNMSPCXMLDocument> zklxTOCXmlDoc_;
    Ref<HNMSPCXMLDocument> zklxXmlDoc_;
    const ValueDictionary& info_;
    MSPILog log_;
    HNMSPIMPPAbsProjectReader* mspProject_ = nullptr;
    int64_t mspSaveVersion_ = 9;
    int64_t mspMinutesPerDay_ = -1;
    int64_t mspMinutesPerWeek_ = -1;
    int64_t mspDaysPerMonth_ = -1;
    int64_t mspWeekStartDay_ = -1;
    int64_t mspDurationFormat_ = -1;
    int64_t mspStandardCalendarUID_ = -1;
    bool mspScheduleFromStart_ = true;
    std::unique_ptr<HNMSPIProjectMapper> projectMapper_;
    std::unique_ptr<HNMSPIIdMapper> idMapper_;
    Ref<HNMSPEScheduleCalendar> scheduleCalendar_;
    std::unique_ptr<HNMSPIHammockTaskMapper> hammockMapper_;
    int32_t baselineNumber_ = -1;
    bool isFirstBaseline_ = true;
    bool userDataChanged_ = false;
    MSPIUserDataTOCElements userDataTOCElements_;
    int64_t mspTaskMaxId_ = 0;
    int64_t mspResourceMaxId_ = 0;
    int32_t mppVersion_ = 0;
    std::optional<std::string> expandedTaskIDsString_;
};

} // namespace zk
