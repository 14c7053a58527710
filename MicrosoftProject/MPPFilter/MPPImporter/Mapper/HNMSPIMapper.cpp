#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIProjectMapper.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace zk {
namespace {

// The Gantt settings children of the table of contents' project, in order.
const char* const kGanttSettingsNames[] = {
    "date-display", "numbering-style", "no-numbers", "auto-level", "critical-path-slack", "currency-format",
    "duration-format", "effort-format", "base-style", "column-title-style", "note-style", "standard-task-style",
    "overdue-task-style", "completed-task-style", "group-task-style", "milestone-task-style", "resource-style",
    "not-editable-style", "named-styles",
};
constexpr size_t kGanttSettingsCount = sizeof(kGanttSettingsNames) / sizeof(kGanttSettingsNames[0]);

size_t ganttSettingsIndex(std::string_view name)
{
    for (size_t index = 0; index < kGanttSettingsCount; ++index)
        if (name == kGanttSettingsNames[index])
            return index;
    return kGanttSettingsCount;
}

const char* saveVersionYear(int64_t saveVersion)
{
    switch (saveVersion) {
    case 9:
        return "2003";
    case 12:
        return "2007";
    case 14:
        return "2010";
    case 15:
        return "2013";
    default:
        return "";
    }
}

// Removes every right-to-left mark (U+200F) from the text.
std::string withoutRightToLeftMarks(std::string text)
{
    const std::string mark = "\u200F";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.erase(at, mark.size());
    return text;
}

std::vector<std::string> splitIdentifiers(const std::string& text)
{
    std::vector<std::string> ids;
    std::istringstream in(text);
    for (std::string id; in >> id;)
        ids.push_back(id);
    return ids;
}

} // namespace

HNMSPIMapper::HNMSPIMapper(HNMSPIMPPAbsReader& mspDocument, const Ref<HNMSPCXMLDocument>& zklxTemplateXmlDoc,
                           const Ref<HNMSPCXMLDocument>& zklxTOCXmlDoc, const ValueDictionary& info, MSPILog log)
    : mspDocument_(mspDocument), zklxTemplateXmlDoc_(zklxTemplateXmlDoc), zklxTOCXmlDoc_(zklxTOCXmlDoc), info_(info),
      log_(std::move(log)), mppVersion_(mspDocument.version())
{
    auto number = info_.find(kInfoMSPBaselineNumber);
    if (number != info_.end() && !number->second.isNull()) {
        int64_t value = number->second.integerValue();
        mspiAssert(value >= 0 && value <= 10,
                   "Unexpected baseline number in info dictionary: " + std::to_string(value));
        baselineNumber_ = int32_t(value);
    }
}

HNMSPIMapper::~HNMSPIMapper() = default;

void HNMSPIMapper::log(const std::string& line) const
{
    if (log_)
        log_(line);
    else
        logInfo(line);
}

HNMSPIXQuery& HNMSPIMapper::mspProjectQuery() const
{
    mspiAssert(mspProject_ != nullptr, "The MPP file has no project to map.");
    return *mspProject_;
}

void HNMSPIMapper::expandGroupTask(const HNMSPCXMLElement& task)
{
    Ref<HNMSPCXMLNode> id = task.attributeForName("id");
    std::string text = id ? id->stringValue().value_or("") : "";
    if (!expandedTaskIDsString_)
        expandedTaskIDsString_ = text;
    else if (expandedTaskIDsString_->empty())
        *expandedTaskIDsString_ = text;
    else
        *expandedTaskIDsString_ += " " + text;
}

std::string HNMSPIMapper::currencyPattern(const std::string& symbol, int64_t digits, int64_t position)
{
    std::string pattern;
    if (position == 0)
        pattern = symbol;
    else if (position == 2)
        pattern = symbol + " ";
    pattern += "1,234";
    if (digits >= 1) {
        pattern += ".";
        for (int64_t digit = 0; digit < std::min<int64_t>(digits, 5); ++digit)
            pattern += char('5' + digit);
    }
    if (position == 1)
        pattern += symbol;
    else if (position == 3)
        pattern += " " + symbol;
    return pattern;
}

void HNMSPIMapper::map()
{
    // The reader tree of the file; a file without a project has nothing to map.
    mspProject_ = mspDocument_.projectReader();
    mspiAssert(mspProject_ != nullptr, "The MPP file has no project data.");
    mspProject_->setBaselineNumber(baselineNumber_);

    if (isBaselineScenario()) {
        auto hasData = [this](const HNMSPIMPPAbsObjCollectionReader* reader) {
            const MPPBaselineReaderMap* readers = reader ? reader->readersForBaseline(baselineNumber_) : nullptr;
            if (!readers)
                return false;
            return std::any_of(readers->begin(), readers->end(),
                               [](const auto& entry) { return entry.second && entry.second->hasBaselineData(); });
        };
        if (!hasData(mspProject_->assignmentReader()) && !hasData(mspProject_->resourceReader()) &&
            !hasData(mspProject_->taskReader())) {
            log(mspiFormat("    NO DATA FOUND IN THE PROJECT FOR BASELINE %d", baselineNumber_));
            return;
        }
        log(mspiFormat("  Mapping scenario for baseline %d ...", baselineNumber_));
    }

    auto projectName = info_.find(kInfoMSPProjectName);
    if (projectName != info_.end() && projectName->second.isString())
        importedProjectName_ = projectName->second.stringValue();
    if (importedProjectName_.empty())
        importedProjectName_ = "MS Project project";

    HNMSPIXQuery& project = *mspProject_;
    mspSaveVersion_ = mspiInt(project, "SaveVersion").value_or(mspSaveVersion_);
    mspMinutesPerDay_ = mspiInt(project, "MinutesPerDay").value_or(mspMinutesPerDay_);
    mspMinutesPerWeek_ = mspiInt(project, "MinutesPerWeek").value_or(mspMinutesPerWeek_);
    mspDaysPerMonth_ = mspiInt(project, "DaysPerMonth").value_or(mspDaysPerMonth_);
    mspWeekStartDay_ = mspiInt(project, "WeekStartDay").value_or(mspWeekStartDay_);
    mspDurationFormat_ = mspiInt(project, "DurationFormat").value_or(mspDurationFormat_);

    std::string currencySymbol = "$";
    int64_t currencyDigits = 2;
    int64_t currencyPosition = 0;
    if (!isBaselineScenario()) {
        currencyDigits = mspiInt(project, "CurrencyDigits").value_or(2);
        if (std::optional<std::string> symbol = mspiString(project, "CurrencySymbol"))
            currencySymbol = withoutRightToLeftMarks(*symbol);
        currencyPosition = mspiInt(project, "CurrencySymbolPosition").value_or(0);
    }

    projectMapper_ = std::make_unique<HNMSPIProjectMapper>(*this, &mspTaskMaxId_, &mspResourceMaxId_,
                                                           userDataTOCElements_);
    Ref<HNMSPCXMLElement> scenario = projectMapper_->newScenarioFromMSPProject(project);
    userDataChanged_ = projectMapper_->userDataChanged();
    mspProjectName_ = projectMapper_->mspProjectName();
    if (!scenario)
        return;

    log("  Finished mapping.");
    log("  Start updating Zarvik document bundle ...");
    zklxXmlDoc_ = HNMSPCXMLDocument::withRootElement(scenario);
    zklxXmlDoc_->setVersion("1.0");
    zklxXmlDoc_->setCharacterEncoding("UTF-8");
    zklxXmlDoc_->setStandalone(false);

    std::string baselineSuffix = isBaselineScenario() ? mspiFormat(" (Baseline %d)", baselineNumber_) : "";
    scenario->insertComment(mspiFormat("  Imported MS Project %s: '%s'%s  ", saveVersionYear(mspSaveVersion_),
                                       importedProjectName_.c_str(), baselineSuffix.c_str()),
                            0);
    scenario->insertComment(mspiFormat("  %s: Zarvik %s %s Importer.  ",
                                       HNMSPIDateTimeUtilities::mppToZklxDateTime(SystemDate::now()).c_str(),
                                       kZarvikAppVerion, importedFormat_.c_str()),
                            0);

    std::string scenarioId = HNMSPIUtilities::VFXMLCreateID();
    scenario->setAttributeWithName("id", scenarioId);

    // The table of contents.
    Ref<HNMSPCXMLElement> root = zklxTOCXmlDoc_->rootElement();
    mspiAssert(root != nullptr, "Failed to get 'scenario/project' element from TOC XML DOM");
    std::vector<Ref<HNMSPCXMLNode>> namespaces = root->namespaces();
    if (!namespaces.empty())
        log("xmlns: " + namespaces.front()->stringValue().value_or(""));
    // A template saved without a window has no window state to update; the
    // plan then opens with the default one.
    Ref<HNMSPCXMLElement> window = mspiChildElement(*root, "window");
    Ref<HNMSPCXMLElement> projectTOC = mspiChildElement(*root, "project");
    mspiAssert(projectTOC != nullptr, "Failed to get 'scenario/project' element from TOC XML DOM");

    auto scenarioName = info_.find(kInfoZKLXScenarioName);
    mspiAssert(scenarioName != info_.end() && scenarioName->second.isString() &&
                   !scenarioName->second.stringValue().empty(),
               "No scenario name provided in info dictionary.");
    const std::string& name = scenarioName->second.stringValue();
    Ref<HNMSPCXMLElement> scenarioEntry;
    std::vector<Ref<HNMSPCXMLElement>> named;
    for (const Ref<HNMSPCXMLElement>& entry : projectTOC->elementsForName("scenario")) {
        Ref<HNMSPCXMLNode> attribute = entry->attributeForName("name");
        if (attribute && attribute->stringValue() == name)
            named.push_back(entry);
    }
    if (named.size() == 1) {
        scenarioEntry = named.front();
        // The scenario's file is the one the driver writes.
        scenarioEntry->setAttributeWithName("filename", name + ".xml");
    } else {
        scenarioEntry = HNMSPCXMLNode::elementWithName("scenario");
        scenarioEntry->setAttributeWithName("id", std::string_view());
        scenarioEntry->setAttributeWithName("name", name);
        scenarioEntry->setAttributeWithName("filename", name + ".xml");
        Ref<HNMSPCXMLElement> anchor = mspiLastChildElement(*projectTOC, "scenario");
        if (!anchor)
            anchor = mspiChildElement(*projectTOC, "next-resource-id");
        mspiAssert(anchor != nullptr, "Failed to find insertion point for 'scenario' element in TOC XML DOM.");
        mspiInsertAfter(*projectTOC, scenarioEntry, *anchor);
    }
    scenarioEntry->setAttributeWithName("id", scenarioId);

    auto raiseCounter = [&](const char* element, int64_t maxId) {
        Ref<HNMSPCXMLElement> counter = mspiChildElement(*projectTOC, element);
        mspiAssert(counter != nullptr, std::string("Failed to get 'project/") + element + "' element from TOC XML DOM");
        int64_t value = std::strtoll(counter->stringValue().value_or("0").c_str(), nullptr, 10);
        if (maxId >= value)
            counter->setStringValue(std::to_string(maxId + 1));
    };
    raiseCounter("next-task-id", mspTaskMaxId_);
    raiseCounter("next-resource-id", mspResourceMaxId_);

    Ref<HNMSPCXMLElement> editingScenario = window ? mspiChildElement(*window, "editing-scenario") : nullptr;
    mspiAssert(!window || editingScenario, "Failed to get 'window/editing-scenario' from TOC XML DOM.");
    if (isBaselineScenario()) {
        if (isFirstBaseline_ && window) {
            Ref<HNMSPCXMLElement> comparison = mspiChildElement(*window, "comparison-scenario");
            if (!comparison) {
                comparison = HNMSPCXMLNode::elementWithName("comparison-scenario");
                mspiInsertAfter(*window, comparison, *editingScenario);
            }
            comparison->setStringValue(scenarioId);
            isFirstBaseline_ = false;
        }
    } else {
        Ref<HNMSPCXMLElement> title = mspiChildElement(*projectTOC, "title");
        if (!title)
            title = projectTOC->insertChildElementWithName("title", 0);
        title->setStringValue(mspProjectName_);
        Ref<HNMSPCXMLElement> currencyFormat = getGanttSettingsElement("currency-format", *projectTOC);
        mspiAssert(currencyFormat != nullptr, "Failed to get/create 'project/currency-format' element from TOC XML DOM");
        currencyFormat->setStringValue(currencyPattern(currencySymbol, currencyDigits, currencyPosition));
        if (editingScenario)
            editingScenario->setStringValue(scenarioId);
        if (userDataChanged_)
            updateTOCUserData();

        int64_t hoursPerDay = mspMinutesPerDay_ < 0 ? 8 : mspMinutesPerDay_ / 60;
        int64_t hoursPerWeek = mspMinutesPerWeek_ < 0 ? 40 : mspMinutesPerWeek_ / 60;
        int64_t hoursPerMonth = mspDaysPerMonth_ < 0 ? 160 : mspDaysPerMonth_ * hoursPerDay;
        int64_t hoursPerYear = hoursPerMonth * 12;
        for (const char* format : {"duration-format", "effort-format"}) {
            Ref<HNMSPCXMLElement> element = mspiChildElement(*projectTOC, format);
            mspiAssert(element != nullptr, std::string("Failed to get 'project/") + format + "' from TOC XML DOM.");
            element->setAttributeWithName("hours-per-day", std::to_string(hoursPerDay));
            element->setAttributeWithName("hours-per-week", std::to_string(hoursPerWeek));
            element->setAttributeWithName("hours-per-month", std::to_string(hoursPerMonth));
            element->setAttributeWithName("hours-per-year", std::to_string(hoursPerYear));
        }
    }

    // The group tasks shown expanded. One "expanded-items" element is kept:
    // the plan reads only one, so every scenario adds the groups it lacks.
    Ref<HNMSPCXMLElement> taskView = window ? mspiChildElement(*window, "task-view") : nullptr;
    Ref<HNMSPCXMLElement> outline = taskView ? mspiChildElement(*taskView, "outline") : nullptr;
    if (outline) {
        Ref<HNMSPCXMLElement> expanded = mspiChildElement(*outline, "expanded-items");
        std::vector<std::string> ids;
        if (expanded)
            ids = splitIdentifiers(expanded->attributeForName("idrefs")
                                       ? expanded->attributeForName("idrefs")->stringValue().value_or("")
                                       : "");
        for (const std::string& id : splitIdentifiers(expandedTaskIDsString_.value_or("")))
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        if (!expanded) {
            expanded = HNMSPCXMLNode::elementWithName("expanded-items");
            Ref<HNMSPCXMLElement> before = mspiChildElement(*outline, "expanded-item-notes");
            if (!before)
                before = mspiChildElement(*outline, "selected-items-at-filter-time");
            if (before)
                outline->insertChild(expanded, before->index());
            else
                outline->addChild(expanded);
        }
        std::string idrefs;
        for (const std::string& id : ids)
            idrefs += (idrefs.empty() ? "" : " ") + id;
        expanded->setAttributeWithName("idrefs", idrefs);
    }
    log("  Finished updating Zarvik document bundle.");
}

Ref<HNMSPCXMLElement> HNMSPIMapper::getGanttSettingsElement(std::string_view name, HNMSPCXMLElement& projectTOC)
{
    if (Ref<HNMSPCXMLElement> existing = mspiChildElement(projectTOC, name))
        return existing;
    size_t index = ganttSettingsIndex(name);
    if (index == kGanttSettingsCount)
        return nullptr;
    Ref<HNMSPCXMLElement> anchor = getPrevGanttSettingsElementForNameIndex(index, projectTOC);
    mspiAssert(anchor != nullptr,
               "Failed to find preceeding element to insert element into TOC Project Gantt Settings section.");
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName(name);
    mspiInsertAfter(projectTOC, element, *anchor);
    return element;
}

Ref<HNMSPCXMLElement> HNMSPIMapper::getPrevGanttSettingsElementForNameIndex(size_t index,
                                                                            HNMSPCXMLElement& projectTOC)
{
    index = std::min(index, kGanttSettingsCount);
    for (size_t earlier = index; earlier > 0; --earlier)
        if (Ref<HNMSPCXMLElement> element = mspiChildElement(projectTOC, kGanttSettingsNames[earlier - 1]))
            return element;
    Ref<HNMSPCXMLElement> anchor = getLastElementBeforeGanttSettingsInProjectTOC(projectTOC);
    mspiAssert(anchor != nullptr,
               "Failed to find preceeding element to insert element into TOC Project Gantt Settings section.");
    return anchor;
}

Ref<HNMSPCXMLElement> HNMSPIMapper::getLastElementBeforeGanttSettingsInProjectTOC(HNMSPCXMLElement& projectTOC)
{
    if (Ref<HNMSPCXMLElement> scenario = mspiLastChildElement(projectTOC, "scenario"))
        return scenario;
    Ref<HNMSPCXMLElement> next = mspiChildElement(projectTOC, "next-resource-id");
    mspiAssert(next != nullptr, "Failed to find element preceeding TOC Project Gantt Settings section.");
    return next;
}

void HNMSPIMapper::updateTOCUserData()
{
    Ref<HNMSPCXMLElement> root = zklxTOCXmlDoc_->rootElement();
    Ref<HNMSPCXMLElement> projectTOC = root ? mspiChildElement(*root, "project") : nullptr;
    mspiAssert(projectTOC != nullptr, "Failed to find 'project' element in TOC XML DOM.");
    Ref<HNMSPCXMLElement> anchor;
    auto projectValues = userDataTOCElements_.find(std::nullopt);
    if (projectValues != userDataTOCElements_.end() && !mspiChildElement(*projectTOC, "user-data")) {
        Ref<HNMSPCXMLElement> after = getPrevGanttSettingsElementForNameIndex(kGanttSettingsCount, *projectTOC);
        mspiInsertAfter(*projectTOC, projectValues->second, *after);
        anchor = projectValues->second;
    }
    for (const char* tag : {"task-user-data-keys", "resource-user-data-keys"}) {
        auto held = userDataTOCElements_.find(std::string(tag));
        if (held == userDataTOCElements_.end())
            continue;
        Ref<HNMSPCXMLElement> keys = mspiChildElement(*projectTOC, tag);
        if (!keys) {
            keys = HNMSPCXMLNode::elementWithName(tag);
            Ref<HNMSPCXMLElement> after =
                anchor ? anchor : getPrevGanttSettingsElementForNameIndex(kGanttSettingsCount, *projectTOC);
            mspiAssert(after != nullptr,
                       std::string("Failed to locate/make '") + tag + "' child of 'project' in TOC XML DOM.");
            mspiInsertAfter(*projectTOC, keys, *after);
            anchor = keys;
        }
        keys->addChild(held->second);
    }
}

} // namespace zk
