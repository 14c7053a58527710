#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIExtendedAttributes.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIBaselinePatch.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIProjectMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIScenarioOrder.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDate.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace zk {

namespace {

// The order of the Gantt settings children of the table of contents' project.
constexpr std::array<const char*, 19> kGanttSettingsNames = {
    "date-display", "numbering-style", "no-numbers", "auto-level", "critical-path-slack", "currency-format",
    "duration-format", "effort-format", "base-style", "column-title-style", "note-style", "standard-task-style",
    "overdue-task-style", "completed-task-style", "group-task-style", "milestone-task-style", "resource-style",
    "not-editable-style", "named-styles"};

std::string yearOfSaveVersion(int64_t version)
{
    switch (version) {
    case 9: return "2003";
    case 12: return "2007";
    case 14: return "2010";
    default: return {};
    }
}

Ref<HNMSPCXMLElement> requiredChild(HNMSPCXMLElement& parent, std::string_view path, const std::string& failure)
{
    Ref<HNMSPCXMLElement> child = mspElement(parent.singleObjectForXQuery(path, nullptr));
    if (!child)
        mspiFailure(failure);
    return child;
}

void insertAfter(HNMSPCXMLElement& parent, const Ref<HNMSPCXMLNode>& node, const HNMSPCXMLNode& anchor)
{
    parent.insertChild(node, anchor.index() + 1);
}

} // namespace

MSPIMapper::MSPIMapper(Ref<HNMSPCXMLDocument> mspdiXMLDoc, std::optional<std::string> mspdiNamespace,
                       Ref<HNMSPCXMLDocument> zklxTemplateXmlDoc, Ref<HNMSPCXMLDocument> zklxTOCXmlDoc,
                       const MSPIInfo& info)
    : mspDocument_(std::move(mspdiXMLDoc)), mspdiNamespace_(std::move(mspdiNamespace)),
      zklxTemplateXmlDoc_(std::move(zklxTemplateXmlDoc)), zklxTOCXmlDoc_(std::move(zklxTOCXmlDoc)), info_(info)
{
    auto number = info_.find(kInfoMSPBaselineNumber);
    if (number != info_.end()) {
        char* end = nullptr;
        long value = std::strtol(number->second.c_str(), &end, 10);
        if (number->second.empty() || *end || value < 0 || value > 10)
            mspiFailure("Unexpected baseline number in info dictionary: " + number->second);
        baselineNumber_ = int(value);
    }
}

MSPIMapper::~MSPIMapper() = default;

const MSPIExtendedAttributes& MSPIMapper::extendedAttributes()
{
    if (!extendedAttributes_)
        extendedAttributes_ = std::make_unique<MSPIExtendedAttributes>(*mspProject_, mspSaveVersion_);
    return *extendedAttributes_;
}

bool MSPIMapper::hasTaskWithUID(int64_t uid)
{
    if (!taskUIDs_) {
        taskUIDs_.emplace();
        for (const Ref<HNMSPCXMLElement>& task : mspElements(mspProject_->objectsForXQuery("Tasks/Task", nullptr)))
            if (std::optional<std::string> text = mspChildText(*task, "UID"))
                taskUIDs_->insert(std::strtoll(text->c_str(), nullptr, 10));
    }
    return taskUIDs_->count(uid) > 0;
}

void MSPIMapper::expandGroupTask(const HNMSPCXMLElement& task)
{
    Ref<HNMSPCXMLNode> id = task.attributeForName("id");
    std::string text = id ? id->stringValue().value_or(std::string()) : std::string();
    if (!expandedTaskIDsString_)
        expandedTaskIDsString_ = text;
    else {
        if (!expandedTaskIDsString_->empty())
            *expandedTaskIDsString_ += ' ';
        *expandedTaskIDsString_ += text;
    }
}

bool MSPIMapper::hasBaselineData()
{
    long total = 0;
    for (const char* path : {"Tasks/Task[Baseline[Number=%d]]", "Resources/Resource[Baseline[Number=%d]]",
                             "Assignments/Assignment[Baseline[Number=%d]]"})
        total += long(mspProject_->objectsForXQuery(mspFormat(path, baselineNumber_), nullptr).size());
    return total > 0;
}

void MSPIMapper::readProjectSettings()
{
    auto readInt = [this](const char* path, int64_t& field) {
        Error error;
        int64_t value = mspProject_->intValueForXQuery(path, &error);
        if (!error.isSet())
            field = value;
    };
    readInt("SaveVersion", mspSaveVersion_);
    readInt("MinutesPerDay", mspMinutesPerDay_);
    readInt("MinutesPerWeek", mspMinutesPerWeek_);
    readInt("DaysPerMonth", mspDaysPerMonth_);
    readInt("WeekStartDay", mspWeekStartDay_);
    readInt("DurationFormat", mspDurationFormat_);
    if (isBaselineScenario())
        return;
    Error error;
    int64_t digits = mspProject_->intValueForXQuery("CurrencyDigits", &error);
    currencyDigits_ = error.isSet() ? 2 : digits;
    std::optional<std::string> symbol = mspProject_->stringValueForXQuery("CurrencySymbol", &error);
    currencySymbol_ = symbol && !error.isSet() ? *symbol : "$";
    int64_t position = mspProject_->intValueForXQuery("CurrencySymbolPosition", &error);
    currencySymbolPosition_ = error.isSet() ? 0 : position;
}

std::string MSPIMapper::currencyPattern() const
{
    std::string pattern;
    if (currencySymbolPosition_ == 0)
        pattern += currencySymbol_;
    else if (currencySymbolPosition_ == 2)
        pattern += currencySymbol_ + " ";
    pattern += "1,234";
    if (currencyDigits_ >= 1) {
        pattern += '.';
        pattern += std::string("56789").substr(0, size_t(std::min<int64_t>(currencyDigits_, 5)));
    }
    if (currencySymbolPosition_ == 1)
        pattern += currencySymbol_;
    else if (currencySymbolPosition_ == 3)
        pattern += " " + currencySymbol_;
    return pattern;
}

void MSPIMapper::map()
{
    Ref<HNMSPCXMLElement> root = mspDocument_ ? mspDocument_->rootElement() : nullptr;
    if (!root || root->name() != "Project" || mspdiNamespace_ != std::string(kMSProjectNamespace))
        throw MSPINamedException("MSPIMapperException", "MSPIMapper.map: Source XML DOM is not a valid MSPDI document.");
    mspProject_ = root;

    // A baseline is mapped from the document rewritten so that every task,
    // resource and assignment shows its values of that baseline, and those
    // without one are taken out; the document is restored afterwards.
    std::vector<Ref<MSPIBaselinePatch>> patches;
    if (isBaselineScenario()) {
        if (!hasBaselineData())
            return;
        for (const char* path : {"Assignments/Assignment", "Resources/Resource", "Tasks/Task"})
            for (const Ref<HNMSPCXMLElement>& target : mspElements(mspProject_->objectsForXQuery(path, nullptr)))
                patches.insert(patches.begin(), make<MSPIBaselinePatch>(target, baselineNumber_));
        for (const Ref<MSPIBaselinePatch>& patch : patches)
            patch->apply();
    }
    struct Revert {
        std::vector<Ref<MSPIBaselinePatch>>& patches;
        ~Revert()
        {
            for (auto it = patches.rbegin(); it != patches.rend(); ++it)
                if ((*it)->isPatched())
                    (*it)->revert();
        }
    } revert{patches};

    auto name = info_.find(kInfoMSPProjectName);
    if (name != info_.end())
        importedProjectName_ = name->second;
    if (importedProjectName_.empty())
        importedProjectName_ = "MS Project project";
    readProjectSettings();

    MSPIProjectMapper projectMapper(*this);
    Ref<HNMSPCXMLElement> scenario = projectMapper.newScenarioFromMSPProject(*mspProject_);
    userDataChanged_ = projectMapper.userDataChanged();
    mspProjectName_ = projectMapper.mspProjectName();
    if (!scenario)
        return;
    mspOrderScenarioChildren(*scenario);

    logInfo("Finished mapping.");
    logInfo("Start updating Zarvik document bundle ...");
    zklxXmlDoc_ = HNMSPCXMLDocument::withRootElement(scenario);
    zklxXmlDoc_->setVersion("1.0");
    zklxXmlDoc_->setCharacterEncoding("UTF-8");
    zklxXmlDoc_->setStandalone(false);

    std::string baseline = isBaselineScenario() ? mspFormat(" (Baseline %d)", baselineNumber_) : std::string();
    scenario->insertComment(mspFormat("  Imported MS Project %s: '%s'%s  ", yearOfSaveVersion(mspSaveVersion_).c_str(),
                                      importedProjectName_.c_str(), baseline.c_str()),
                            0);
    scenario->insertComment(mspFormat("  %s: Zarvik %s %s Importer.  ", HNMSPIDateTimeUtilities::mppToZklxDateTime(SystemDate::now()).c_str(),
                                      kZarvikAppVerion, importedFormat_.c_str()),
                            0);
    std::string scenarioID = HNMSPIUtilities::VFXMLCreateID();
    scenario->setAttributeWithName("id", scenarioID);
    updateTOC(scenarioID);
    logInfo("Finished updating Zarvik document bundle.");
}

void MSPIMapper::updateTOC(const std::string& scenarioID)
{
    Ref<HNMSPCXMLElement> tocRoot = zklxTOCXmlDoc_ ? zklxTOCXmlDoc_->rootElement() : nullptr;
    if (!tocRoot)
        mspiFailure("Failed to get 'scenario/window' element from TOC XML DOM");
    // A package saved without a window (by a program without windows) has
    // no window settings to update.
    Ref<HNMSPCXMLElement> window = mspChildElement(*tocRoot, "window");
    if (!window)
        logInfo("The table of contents holds no window; its window settings are left out.");
    Ref<HNMSPCXMLElement> project =
        requiredChild(*tocRoot, "project", "Failed to get 'scenario/project' element from TOC XML DOM");

    auto nameEntry = info_.find(kInfoZKLXScenarioName);
    if (nameEntry == info_.end() || nameEntry->second.empty())
        mspiFailure("No scenario name provided in info dictionary.");
    const std::string& scenarioName = nameEntry->second;
    std::vector<Ref<HNMSPCXMLElement>> named;
    for (const Ref<HNMSPCXMLElement>& candidate : project->elementsForName("scenario")) {
        Ref<HNMSPCXMLNode> attribute = candidate->attributeForName("name");
        if (attribute && attribute->stringValue() == scenarioName)
            named.push_back(candidate);
    }
    Ref<HNMSPCXMLElement> entry = named.size() == 1 ? named.front() : nullptr;
    if (!entry) {
        entry = HNMSPCXMLNode::elementWithName("scenario");
        entry->setAttributeWithName("id", "");
        entry->setAttributeWithName("name", scenarioName);
        entry->setAttributeWithName("filename", scenarioName + ".xml");
        std::vector<Ref<HNMSPCXMLElement>> scenarios = project->elementsForName("scenario");
        Ref<HNMSPCXMLElement> anchor = scenarios.empty() ? mspChildElement(*project, "next-resource-id") : scenarios.back();
        if (!anchor)
            mspiFailure("Failed to find insertion point for 'scenario' element in TOC XML DOM.");
        insertAfter(*project, entry, *anchor);
    }
    entry->setAttributeWithName("id", scenarioID);

    auto raise = [&](const char* name, int64_t maxId, const char* failure) {
        Ref<HNMSPCXMLElement> counter = mspChildElement(*project, name);
        if (!counter)
            mspiFailure(failure);
        if (maxId >= std::strtoll(counter->stringValue().value_or("0").c_str(), nullptr, 10))
            counter->setStringValue(std::to_string(maxId + 1));
    };
    raise("next-task-id", mspTaskMaxId_, "Failed to get 'project/next-task-id' element from TOC XML DOM");
    raise("next-resource-id", mspResourceMaxId_, "Failed to get 'project/next-resource-id' element from TOC XML DOM");

    if (isBaselineScenario()) {
        if (isFirstBaseline_ && window) {
            Ref<HNMSPCXMLElement> comparison = mspChildElement(*window, "comparison-scenario");
            if (!comparison) {
                Ref<HNMSPCXMLElement> editing = mspChildElement(*window, "editing-scenario");
                if (!editing)
                    mspiFailure("Failed to get 'window/editing-scenario' from TOC XML DOM.");
                comparison = HNMSPCXMLNode::elementWithName("comparison-scenario");
                insertAfter(*window, comparison, *editing);
            }
            comparison->setStringValue(scenarioID);
            isFirstBaseline_ = false;
        }
    } else {
        Ref<HNMSPCXMLElement> title = mspChildElement(*project, "title");
        if (!title)
            title = project->insertChildElementWithName("title", 0);
        title->setStringValue(mspProjectName_);
        Ref<HNMSPCXMLElement> currency = getGanttSettingsElement("currency-format", *project);
        if (!currency)
            mspiFailure("Failed to get/create 'project/currency-format' element from TOC XML DOM");
        currency->setStringValue(currencyPattern());
        if (window) {
            Ref<HNMSPCXMLElement> editing = mspChildElement(*window, "editing-scenario");
            if (!editing)
                mspiFailure("Failed to get 'window/editing-scenario' from TOC XML DOM.");
            editing->setStringValue(scenarioID);
        }
        if (userDataChanged_)
            updateTOCUserData();
        int64_t hoursPerDay = mspMinutesPerDay_ < 0 ? 8 : mspMinutesPerDay_ / 60;
        int64_t hoursPerWeek = mspMinutesPerWeek_ < 0 ? 40 : mspMinutesPerWeek_ / 60;
        int64_t hoursPerMonth = mspDaysPerMonth_ < 0 ? 160 : mspDaysPerMonth_ * hoursPerDay;
        int64_t hoursPerYear = hoursPerMonth * 12;
        for (const char* name : {"duration-format", "effort-format"}) {
            Ref<HNMSPCXMLElement> format = mspChildElement(*project, name);
            if (!format)
                mspiFailure(mspFormat("Failed to get 'project/%s' from TOC XML DOM.", name));
            format->setAttributeWithName("hours-per-day", std::to_string(hoursPerDay));
            format->setAttributeWithName("hours-per-week", std::to_string(hoursPerWeek));
            format->setAttributeWithName("hours-per-month", std::to_string(hoursPerMonth));
            format->setAttributeWithName("hours-per-year", std::to_string(hoursPerYear));
        }
        // Group tasks are shown expanded in the task view of the actual plan.
        if (Ref<HNMSPCXMLElement> outline =
                window ? mspElement(window->singleObjectForXQuery("task-view/outline", nullptr)) : nullptr) {
            Ref<HNMSPCXMLElement> expanded = outline->addChildElementWithName("expanded-items");
            expanded->setAttributeWithName("idrefs", expandedTaskIDsString_.value_or(std::string()));
        }
    }
}

Ref<HNMSPCXMLElement> MSPIMapper::lastElementBeforeGanttSettings(HNMSPCXMLElement& projectTOC)
{
    std::vector<Ref<HNMSPCXMLElement>> scenarios = projectTOC.elementsForName("scenario");
    Ref<HNMSPCXMLElement> anchor = scenarios.empty() ? mspChildElement(projectTOC, "next-resource-id") : scenarios.back();
    if (!anchor)
        mspiFailure("Failed to find element preceeding TOC Project Gantt Settings section.");
    return anchor;
}

Ref<HNMSPCXMLElement> MSPIMapper::ganttAnchor(size_t index, HNMSPCXMLElement& projectTOC)
{
    for (size_t i = std::min(index, kGanttSettingsNames.size()); i-- > 0;)
        if (Ref<HNMSPCXMLElement> present = mspChildElement(projectTOC, kGanttSettingsNames[i]))
            return present;
    return lastElementBeforeGanttSettings(projectTOC);
}

Ref<HNMSPCXMLElement> MSPIMapper::getGanttSettingsElement(std::string_view name, HNMSPCXMLElement& projectTOC)
{
    if (Ref<HNMSPCXMLElement> present = mspChildElement(projectTOC, name))
        return present;
    auto found = std::find(kGanttSettingsNames.begin(), kGanttSettingsNames.end(), name);
    if (found == kGanttSettingsNames.end())
        return nullptr;
    Ref<HNMSPCXMLElement> anchor = ganttAnchor(size_t(found - kGanttSettingsNames.begin()), projectTOC);
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName(name);
    insertAfter(projectTOC, element, *anchor);
    return element;
}

void MSPIMapper::updateTOCUserData()
{
    Ref<HNMSPCXMLElement> project = mspChildElement(*zklxTOCXmlDoc_->rootElement(), "project");
    if (!project)
        mspiFailure("Failed to find 'project' element in TOC XML DOM.");
    Ref<HNMSPCXMLElement> anchor;
    auto projectValues = userDataTOCElements_.find(std::string());
    if (projectValues != userDataTOCElements_.end() && !mspChildElement(*project, "user-data")) {
        Ref<HNMSPCXMLElement> after = ganttAnchor(kGanttSettingsNames.size(), *project);
        insertAfter(*project, projectValues->second, *after);
        anchor = projectValues->second;
    }
    for (const char* tag : {"task-user-data-keys", "resource-user-data-keys"}) {
        auto held = userDataTOCElements_.find(tag);
        if (held == userDataTOCElements_.end())
            continue;
        Ref<HNMSPCXMLElement> list = mspChildElement(*project, tag);
        if (!list) {
            list = HNMSPCXMLNode::elementWithName(tag);
            Ref<HNMSPCXMLElement> after = anchor ? anchor : ganttAnchor(kGanttSettingsNames.size(), *project);
            insertAfter(*project, list, *after);
            anchor = list;
        }
        list->addChild(held->second);
    }
}

} // namespace zk
