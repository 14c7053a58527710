#include "Model/Plan/ZKProject.h"

#include "Model/Formatting/ZKTimeSpanFormatter.h"
#include "Model/Plan/ModelStrings.h"
#include "Model/ViewState/TYPageAdornment.h"

#include "Model/Scheduling/ZKCriticalPath.h"

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleContext.h"

#include <algorithm>

namespace zk {

const std::string ZKProjectDidInvalidate = "ZKProjectDidInvalidate";
const std::string ZKCustomDataKeyValueChange = "Custom Key/Value Change Notification";
const std::string ZKOldKeyName = "Old Key Name";
const std::string ZKNewKeyName = "New Key Name";
const std::string ZKKeyChangeTypeName = "Type Name";

const PropertyTable& ZKProject::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKProject>("ZKProject", &ZKObject::classPropertyTable())
            .property("title", &ZKProject::title, [](ZKProject& p, const Value& v) { p.setTitle(v.stringValue()); })
            .property("nextTaskId", &ZKProject::nextTaskId, &ZKProject::setNextTaskId)
            .property("nextResourceId", &ZKProject::nextResourceId, &ZKProject::setNextResourceId)
            .property("useFlatNumbering", &ZKProject::useFlatNumbering, &ZKProject::setUseFlatNumbering)
            .property("displayDates", &ZKProject::displayDates, &ZKProject::setDisplayDates)
            .property("displayTimes", &ZKProject::displayTimes, &ZKProject::setDisplayTimes)
            .property("displaySeconds", &ZKProject::displaySeconds, &ZKProject::setDisplaySeconds)
            .property("autoLevelResources", &ZKProject::autoLevelResources, &ZKProject::setAutoLevelResources)
            .build();
    return table;
}

ZKProject::ZKProject(ZKDocumentProtocol* document) : document_(document)
{
    std::vector<Ref<VSStyleAttribute>> attributes = document ? document->styleAttributes()
                                                             : std::vector<Ref<VSStyleAttribute>>();
    if (attributes.empty())
        attributes = VSStyleAttribute::attributes();
    Ref<UndoManager> undo(document ? document->undoManager() : nullptr);
    if (!undo)
        undo = make<UndoManager>();
    styleContext_ = make<VSStyleContext>(undo, this, "namedStyles", std::move(attributes));
    styleContext_->setApplicationDefinedStyleDataSource(this);

    flags_ = ShowNumbering | DisplayDates | DisplayTimes;

    sharedDurationFormatter_ = [this] {
        auto formatter = std::make_unique<ZKTimeSpanFormatter>();
        formatter->setProject(this);
        return formatter;
    }();
    sharedDurationFormatter_->setUseVerboseFormat(false);
    sharedDurationFormatter_->setRoundingInterval(0.25f);
    sharedDurationFormatter_->setAllowsElapsedUnits(true);
    sharedDurationFormatter_->setDisplayUnmodifiedTimeSpan(true);
    sharedDurationFormatter_->setShouldReturnNumber(false);
    sharedEffortFormatter_ = [this] {
        auto formatter = std::make_unique<ZKTimeSpanFormatter>();
        formatter->setProject(this);
        return formatter;
    }();
    sharedEffortFormatter_->setUseVerboseFormat(false);
    sharedEffortFormatter_->setRoundingInterval(0.25f);
}

ZKProject::~ZKProject() = default;

void ZKProject::setPageAdornment(Ref<TYPageAdornment> adornment)
{
    pageAdornment_ = std::move(adornment);
}

UndoManager* ZKProject::undoManager() const
{
    return document_ ? document_->undoManager() : nullptr;
}

void ZKProject::invalidate()
{
    Ref<ZKProject> keepAlive(this);
    invalidatePublishing();
    if (styleContext_) {
        styleContext_->invalidate();
        styleContext_.reset();
    }
    for (Ref<VSStyle>* slot : {&baseStyle_, &columnTitleStyle_, &noteStyle_, &standardTaskStyle_, &overdueTaskStyle_,
                               &completedTaskStyle_, &groupTaskStyle_, &milestoneTaskStyle_, &resourceStyle_,
                               &notEditableStyle_})
        slot->reset();
    for (const auto& placeholder : std::vector<Ref<ZKScenarioPlaceholder>>(scenarios_)) {
        if (const Ref<ZKScenario>& scenario = placeholder->scenarioIfLoaded())
            scenario->invalidate();
    }
    willChangeValueForKey("actualScenario");
    scenarios_.clear();
    didChangeValueForKey("actualScenario");
    document_ = nullptr;
    NotificationCenter::defaultCenter().post(ZKProjectDidInvalidate, this);
}

std::string ZKProject::subclassLocalizedTypeForUndo() const
{
    const std::string key = "Project (for undo/redo only)";
    const std::string text = localizedModelText(key);
    return text == key ? std::string("Project") : text;
}

std::string ZKProject::objectDescription() const
{
    return formatLocalized(localizedModelText("%@ %@"), {localizedModelText("Scenario"), title_});
}

void ZKProject::willChangeValueForKey(std::string_view key)
{
    if (!loadingScenario() && key != "hasTrackedChanges")
        ZKObject::willChangeValueForKey("hasTrackedChanges");
    ZKObject::willChangeValueForKey(key);
}

void ZKProject::didChangeValueForKey(std::string_view key)
{
    if (!loadingScenario() && key != "hasTrackedChanges")
        ZKObject::didChangeValueForKey("hasTrackedChanges");
    ZKObject::didChangeValueForKey(key);
}

// --- Scenarios

Ref<ZKScenarioPlaceholder> ZKProject::actualScenarioPlaceholder() const
{
    return scenarios_.empty() ? nullptr : scenarios_.front();
}

Ref<ZKScenario> ZKProject::actualScenario()
{
    Ref<ZKScenarioPlaceholder> placeholder = actualScenarioPlaceholder();
    return placeholder ? placeholder->scenarioInProject(*this) : nullptr;
}

Ref<ZKScenarioPlaceholder> ZKProject::placeholderWithId(const std::string& scenarioUUID) const
{
    for (const auto& placeholder : scenarios_) {
        if (placeholder->scenarioUUID() == scenarioUUID)
            return placeholder;
    }
    return nullptr;
}

Ref<ZKScenario> ZKProject::scenarioWithId(const std::string& scenarioUUID)
{
    Ref<ZKScenarioPlaceholder> placeholder = placeholderWithId(scenarioUUID);
    return placeholder ? placeholder->scenarioInProject(*this) : nullptr;
}

void ZKProject::insertInScenarioPlaceholders(const Ref<ZKScenarioPlaceholder>& placeholder, size_t atIndex)
{
    if (!placeholder)
        return;
    atIndex = std::min(atIndex, scenarios_.size());
    Ref<ZKProject> self(this);
    registerUndo(undoManager(), self, [self, placeholder] { self->removeScenarioPlaceholder(placeholder); });
    willChangeValueForKey("scenarioPlaceholders");
    scenarios_.insert(scenarios_.begin() + long(atIndex), placeholder);
    didChangeValueForKey("scenarioPlaceholders");
}

void ZKProject::removeScenarioPlaceholder(const Ref<ZKScenarioPlaceholder>& placeholder)
{
    auto it = std::find(scenarios_.begin(), scenarios_.end(), placeholder);
    if (it == scenarios_.end())
        return;
    const size_t index = size_t(it - scenarios_.begin());
    Ref<ZKProject> self(this);
    registerUndo(undoManager(), self,
                 [self, placeholder, index] { self->insertInScenarioPlaceholders(placeholder, index); });
    if (const Ref<ZKScenario>& scenario = placeholder->scenarioIfLoaded())
        scenario->setProject(nullptr);
    willChangeValueForKey("scenarioPlaceholders");
    scenarios_.erase(scenarios_.begin() + long(index));
    didChangeValueForKey("scenarioPlaceholders");
}

void ZKProject::addScenario(const Ref<ZKScenario>& scenario)
{
    if (!scenario || loadingScenario())
        return;
    std::vector<std::string> names;
    for (const auto& placeholder : scenarios_)
        names.push_back(placeholder->name());
    scenario->setName(uniquifyName(scenario->name(), names));
    insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), scenarios_.size());
    scenario->setProject(this);
}

void ZKProject::removeScenario(const ZKScenario& scenario)
{
    const std::string& uuid = scenario.scenarioUUID();
    for (const auto& placeholder : scenarios_) {
        if (placeholder->scenarioUUID() == uuid) {
            removeScenarioPlaceholder(Ref<ZKScenarioPlaceholder>(placeholder));
            return;
        }
    }
}

// --- Settings

void ZKProject::setTitle(const std::string& title)
{
    if (title == title_)
        return;
    willChangeValueForKey("title");
    Ref<ZKProject> self(this);
    registerInverse([self, old = title_] { self->setTitle(old); }, "Set Title");
    title_ = title;
    didChangeValueForKey("title");
}

void ZKProject::callScenariosDidChange()
{
    for (const auto& placeholder : std::vector<Ref<ZKScenarioPlaceholder>>(scenarios_))
        placeholder->projectDidChange();
}

void ZKProject::setUseFlatNumbering(bool flat)
{
    if (flat == useFlatNumbering())
        return;
    willChangeValueForKey("useFlatNumbering");
    setFlag(FlatNumbering, flat);
    didChangeValueForKey("useFlatNumbering");
    for (const auto& placeholder : scenarios_) {
        const Ref<ZKScenario>& scenario = placeholder->scenarioIfLoaded();
        if (scenario && scenario->rootTask())
            scenario->rootTask()->invalidateHeadingStrings();
    }
}

void ZKProject::setShowHeadingNumbers(bool show)
{
    if (show == showHeadingNumbers())
        return;
    willChangeValueForKey("showHeadingNumbers");
    setFlag(ShowNumbering, show);
    didChangeValueForKey("showHeadingNumbers");
    if (document_)
        document_->setShowHeadingNumbers(show);
}

void ZKProject::setDisplayDates(bool display)
{
    if (display == displayDates())
        return;
    willChangeValueForKey("displayDates");
    setFlag(DisplayDates, display);
    didChangeValueForKey("displayDates");
    if (!display)
        setDisplayTimes(true);
    callScenariosDidChange();
}

void ZKProject::setDisplayTimes(bool display)
{
    if (display == displayTimes())
        return;
    willChangeValueForKey("displayTimes");
    setFlag(DisplayTimes, display);
    didChangeValueForKey("displayTimes");
    if (!display)
        setDisplayDates(true);
    callScenariosDidChange();
}

void ZKProject::setDisplaySeconds(bool display)
{
    if (display == displaySeconds())
        return;
    willChangeValueForKey("displaySeconds");
    setFlag(DisplaySeconds, display);
    didChangeValueForKey("displaySeconds");
    callScenariosDidChange();
}

void ZKProject::setAutoLevelResources(bool on)
{
    if (on == autoLevelResources())
        return;
    willChangeValueForKey("autoLevelResources");
    Ref<ZKProject> self(this);
    registerInverse([self, old = !on] { self->setAutoLevelResources(old); });
    setFlag(AutoLevelResources, on);
    didChangeValueForKey("autoLevelResources");
    if (!on || loadingScenario() || scenarios_.empty())
        return;
    Ref<ZKScenario> actual = actualScenario();
    if (actual)
        levelResourcesOfScenario(*actual, nullptr);
}

bool ZKProject::writeExtendedXML() const
{
    return flag(WriteExtendedXML) || UserDefaults::standardUserDefaults().boolForKey("WriteExtendedXML");
}

void ZKProject::setSubscribeToAllocations(bool on)
{
    if (on == subscribeToAllocations())
        return;
    setFlag(SubscribeToAllocations, on);
    if (loadingScenario() || scenarios_.empty())
        return;
    // The outside load was brought in under the old setting: it goes in
    // either case, and when the project now subscribes the document has the
    // sources build the sets again. A scenario not yet loaded has none.
    if (const Ref<ZKScenario>& actual = scenarios_.front()->scenarioIfLoaded()) {
        if (Ref<ZKResource> root = actual->rootResource()) {
            for (const auto& resource : root->allResourcesToIncludeInLeveling())
                resource->removeAllExternalAssignmentSets();
        }
    }
    if (document_)
        document_->resourceLoadSubscriptionFlagDidChange();
}

void ZKProject::setCriticalPathSlackLimit(double seconds)
{
    if (seconds == criticalPathSlackLimit_)
        return;
    criticalPathSlackLimit_ = seconds;
    // Paths without a limit of their own follow the project's at once.
    for (const auto& placeholder : scenarios_) {
        const Ref<ZKScenario>& scenario = placeholder->scenarioIfLoaded();
        if (!scenario)
            continue;
        const auto paths = scenario->criticalPaths();
        for (const auto& path : paths)
            path->recalculatePath();
    }
}

// --- Custom data keys

void ZKProject::changeUserInfoKeyFrom(const std::optional<std::string>& oldKey, const std::optional<std::string>& to,
                                      const std::type_info& forClass)
{
    std::vector<std::string>* list = nullptr;
    KeySet* keySet = nullptr;
    std::string typeName;
    std::string noticeKey;
    if (forClass == typeid(ZKTask)) {
        list = &taskUserDataKeys_;
        keySet = &taskUserDataKeySet_;
        typeName = "Task";
        noticeKey = "taskUserDataKeys";
    } else if (forClass == typeid(ZKResource)) {
        list = &resourceUserDataKeys_;
        keySet = &resourceUserDataKeySet_;
        typeName = "Resource";
        noticeKey = "resourceUserDataKeys";
    } else if (forClass == typeid(ZKProject)) {
        list = &projectUserDataKeys_;
        keySet = &projectUserDataKeySet_;
        typeName = "Scenario";
        noticeKey = "projectUserDataKeys";
    } else {
        return;
    }
    Ref<ZKProject> keepAlive(this);
    if (oldKey) {
        for (const auto& placeholder : std::vector<Ref<ZKScenarioPlaceholder>>(scenarios_)) {
            Ref<ZKScenario> scenario = placeholder->scenarioInProject(*this);
            if (!scenario)
                continue;
            if (forClass == typeid(ZKTask)) {
                if (scenario->rootTask())
                    scenario->rootTask()->userDataChangedKeyFrom(*oldKey, to);
            } else if (forClass == typeid(ZKResource)) {
                if (scenario->rootResource())
                    scenario->rootResource()->userDataChangedKeyFrom(*oldKey, to);
            } else {
                scenario->userDataChangedKeyFrom(*oldKey, to);
            }
        }
    }
    willChangeValueForKey(noticeKey);
    changeUserInfoKeyFrom(oldKey, to, typeName, *list, *keySet);
    didChangeValueForKey(noticeKey);
}

void ZKProject::changeUserInfoKeyFrom(const std::optional<std::string>& oldKey, const std::optional<std::string>& to,
                                      const std::string& forType, std::vector<std::string>& inArray, KeySet& keySet)
{
    Ref<ZKProject> self(this);
    std::vector<std::string>* list = &inArray;
    KeySet* set = &keySet;
    registerUndo(undoManager(), self,
                 [self, oldKey, to, forType, list, set] { self->changeUserInfoKeyFrom(to, oldKey, forType, *list, *set); });
    // The set follows the list also when the step is undone, so that a key
    // taken back is no custom data key any more.
    if (oldKey)
        keySet.erase(*oldKey);
    if (to)
        keySet.insert(*to);
    auto found = oldKey ? std::find(inArray.begin(), inArray.end(), *oldKey) : inArray.end();
    if (oldKey && to) {
        if (found != inArray.end())
            *found = *to;
    } else if (oldKey) {
        if (found != inArray.end())
            inArray.erase(found);
    } else if (to) {
        inArray.push_back(*to);
    }
    ValueDictionary userInfo;
    if (oldKey)
        userInfo[ZKOldKeyName] = Value(*oldKey);
    if (to)
        userInfo[ZKNewKeyName] = Value(*to);
    userInfo[ZKKeyChangeTypeName] = Value(forType);
    NotificationCenter::defaultCenter().post(ZKCustomDataKeyValueChange, this, userInfo);
}

// --- Filters

Ref<ZKFilter> ZKProject::filterWithId(const std::string& filterId) const
{
    auto it = filters_.find(filterId);
    return it == filters_.end() ? nullptr : it->second;
}

void ZKProject::addFilter(const Ref<ZKFilter>& filter)
{
    if (!filter)
        return;
    willChangeValueForKey("filters");
    Ref<ZKProject> self(this);
    registerInverse([self, filter] { self->removeFilter(filter); }, "Save Filter");
    filters_[filter->filterId()] = filter;
    didChangeValueForKey("filters");
}

void ZKProject::removeFilter(const Ref<ZKFilter>& filter)
{
    if (!filter || filters_.count(filter->filterId()) == 0)
        return;
    willChangeValueForKey("filters");
    Ref<ZKProject> self(this);
    registerInverse([self, filter] { self->addFilter(filter); }, "Delete Filter");
    filters_.erase(filter->filterId());
    didChangeValueForKey("filters");
}

void ZKProject::setLastUsedFilter(const Ref<ZKFilter>& filter)
{
    lastUsedFilter_ = filter;
    if (filter)
        filters_[filter->filterId()] = filter;
}

// --- Formatters

void ZKProject::sharedFormatterDidChange(const VFTimeSpanFormatter& formatter, bool isPrior)
{
    if (isPrior)
        return;
    if (&formatter != sharedEffortFormatter_.get() && &formatter != sharedDurationFormatter_.get())
        return;
    callScenariosDidChange();
}

} // namespace zk
