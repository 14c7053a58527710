#include "Model/Plan/ZKScenarioPlaceholder.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

namespace {

constexpr const char* scenarioElementName = "scenario";

enum ScenarioArchivingError : long {
    NoScenarioArchivingError = 1,
    IncorrectScenarioXMLError = 2,
};

void logLoadFailure(const char* format, const std::string& name, const std::string& filename)
{
    logWarning(formatLocalized(format, {name, filename}));
}

} // namespace

ZKScenarioPlaceholder::ZKScenarioPlaceholder(Ref<ZKScenario> scenario) : scenario_(std::move(scenario))
{
    if (scenario_)
        scenarioUUID_ = scenario_->scenarioUUID();
}

ZKScenarioPlaceholder::ZKScenarioPlaceholder(std::string name, std::optional<Data> andData)
    : name_(std::move(name)), isEditable_(true), xmlData_(std::move(andData))
{
}

std::string ZKScenarioPlaceholder::name() const
{
    return scenario_ ? scenario_->name() : name_;
}

void ZKScenarioPlaceholder::setName(const std::string& name)
{
    if (name == name_)
        return;
    name_ = name;
    if (scenario_)
        scenario_->setName(name);
}

std::string ZKScenarioPlaceholder::scenarioUUID() const
{
    return scenario_ ? scenario_->scenarioUUID() : scenarioUUID_;
}

std::string ZKScenarioPlaceholder::filename() const
{
    std::lock_guard<std::mutex> lock(filenameMutex_);
    return filename_;
}

void ZKScenarioPlaceholder::setFilename(std::string filename)
{
    std::lock_guard<std::mutex> lock(filenameMutex_);
    filename_ = std::move(filename);
}

void ZKScenarioPlaceholder::setXMLData(std::optional<Data> data)
{
    if (scenario_)
        return;
    xmlData_ = std::move(data);
}

const VFXMLWhitespaceBehavior& ZKScenarioPlaceholder::whitespaceBehavior()
{
    static const VFXMLWhitespaceBehavior behavior = [] {
        VFXMLWhitespaceBehavior b;
        b.setBehavior(VFXMLIgnoreWhitespace, scenarioElementName);
        return b;
    }();
    return behavior;
}

Ref<ZKScenario> ZKScenarioPlaceholder::scenarioInProject(ZKProject& project, Error* error)
{
    if (scenario_)
        return scenario_;
    if (!xmlData_ && cachedWrapper_)
        xmlData_ = cachedWrapper_();
    if (!xmlData_) {
        logLoadFailure("Unable to load scenario \"%@\" from filename \"%@\".", name_, filename());
        return nullptr;
    }
    Ref<VFXMLDocument> document = ZKPlanXMLDocumentWithData(*xmlData_, error, whitespaceBehavior());
    const Ref<VFXMLElement> root = document ? document->rootElement() : nullptr;
    const std::optional<std::string> xmlns = root ? root->attributeNamed("xmlns") : std::nullopt;
    if (!root || root->name() != scenarioElementName || (xmlns && *xmlns != ZKPlanXMLNamespace)) {
        logLoadFailure("Incorrect XML in scenario \"%@\" from filename \"%@\".", name_, filename());
        if (document)
            fail(error, ZKScenarioArchivingErrorDomain, IncorrectScenarioXMLError,
                 "The file \"" + filename() + "\" does not hold a scenario of a plan.");
        return nullptr;
    }
    const std::shared_ptr<ZKScenarioArchiving> archiving = ZKScenarioArchiving::shared();
    if (!archiving) {
        fail(error, ZKScenarioArchivingErrorDomain, NoScenarioArchivingError,
             "Scenarios cannot be read: no plan XML reader is installed.");
        return nullptr;
    }

    VFXMLCursor cursor(document);
    UndoManager* undo = project.undoManager();
    if (undo)
        undo->disableUndoRegistration();
    project.setLoadingScenario(true);

    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario_ = scenario;
    const auto& placeholders = project.scenarioPlaceholders();
    if (!placeholders.empty() && placeholders.front().get() == this)
        scenario->setIsActualScenario(true);
    scenario->setIsLoading(true);
    scenario->setProject(&project);
    scenario->setName(name_);
    scenario->taskDifferenceEngine()->setIsLoading(true);
    scenario->resourceDifferenceEngine()->setIsLoading(true);

    const bool read = archiving->readContentsXML(*scenario, cursor, error);
    if (read) {
        scenario->taskDifferenceEngine()->setIsLoading(false);
        scenario->resourceDifferenceEngine()->setIsLoading(false);
        scenario->recomputeSchedulingForTasks();
        if (isEditable_) {
            xmlData_.reset();
            name_.clear();
            cachedWrapper_ = nullptr;
        }
    } else {
        // A scenario that could not be read is not kept half-filled: a later
        // request reads the XML again.
        scenario_.reset();
        scenario->invalidate();
    }
    if (undo)
        undo->enableUndoRegistration();
    project.setLoadingScenario(false);
    scenario->setIsLoading(false);
    return read ? scenario : nullptr;
}

std::optional<Data> ZKScenarioPlaceholder::xmlDataWithError(Error* error, const std::set<int64_t>* forTaskIds,
                                                            const std::optional<std::filesystem::path>& baseURL,
                                                            ZKProject& inProject)
{
    if (!forTaskIds && xmlData_)
        return xmlData_;
    Ref<ZKScenario> scenario = scenarioInProject(inProject, error);
    if (!scenario)
        return std::nullopt;
    ZKProject* project = scenario->project();
    const bool extended = (project ? project : &inProject)->writeExtendedXML();
    Ref<VFXMLDocument> document = make<VFXMLDocument>(scenarioElementName, extended ? "" : ZKPlanXMLNamespace,
                                                      whitespaceBehavior(), error);
    if (!document->rootElement())
        return std::nullopt;
    if (!extended)
        document->rootElement()->setAttribute("xmlns:zkns", ZKPlanXMLNamespace);
    if (baseURL)
        document->setUserObject(Value(baseURL->string()), "base-url");
    const std::shared_ptr<ZKScenarioArchiving> archiving = ZKScenarioArchiving::shared();
    if (!archiving) {
        fail(error, ZKScenarioArchivingErrorDomain, NoScenarioArchivingError,
             "Scenarios cannot be written: no plan XML writer is installed.");
        return std::nullopt;
    }
    if (!archiving->writeContentsXML(*scenario, *document, forTaskIds, error))
        return std::nullopt;
    return document->xmlData();
}

void ZKScenarioPlaceholder::projectDidChange()
{
    if (scenario_)
        scenario_->projectDidChange();
}

Ref<ZKScenarioPlaceholder> ZKScenarioPlaceholder::copy() const
{
    if (scenario_)
        return copyOfLoadedScenario();
    auto placeholder = make<ZKScenarioPlaceholder>(name_, xmlData_);
    placeholder->isEditable_ = false;
    placeholder->cachedWrapper_ = cachedWrapper_;
    return placeholder;
}

Ref<ZKScenarioPlaceholder> ZKScenarioPlaceholder::copyOfLoadedScenario() const
{
    // The copy is the scenario's XML, read when first asked for. Its root
    // carries no "id", so the copy gets a UUID of its own rather than
    // sharing the original's.
    Ref<VFXMLDocument> document =
        make<VFXMLDocument>(scenarioElementName, ZKPlanXMLNamespace, whitespaceBehavior(), nullptr);
    if (!document->rootElement())
        return nullptr;
    Error error;
    if (!scenario_->writeContentsXML(*document, nullptr, nullptr, &error)) {
        logWarning("Unable to copy scenario \"" + scenario_->name() + "\": " + error.localizedDescription);
        return nullptr;
    }
    document->rootElement()->removeAttribute("id");
    auto placeholder = make<ZKScenarioPlaceholder>(scenario_->name(), document->xmlData());
    placeholder->isEditable_ = false;
    return placeholder;
}

} // namespace zk
