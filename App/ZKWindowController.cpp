#include "App/ZKWindowController.h"

#include "App/ZKDocument.h"
#include "Model/Plan/ZKFilter.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"

namespace zk {

namespace {

std::optional<std::string> scenarioIdOf(const Ref<ZKScenario>& scenario)
{
    if (!scenario)
        return std::nullopt;
    return scenario->scenarioUUID();
}

} // namespace

// A window's views always have a state: a new window shows new ones.
ZKWindowController::ZKWindowController()
    : shownState_(make<ZKPersistentWindowState>())
{
    shownState_->setGanttViewState(make<ZKPersistentGanttViewState>());
    shownState_->setResourceViewState(make<ZKPersistentResourceViewState>());
    shownState_->setCalendarViewState(make<ZKPersistentCalendarViewState>());
    shownState_->setPertViewState(make<ZKPersistentPertViewState>());
}

ZKWindowController::~ZKWindowController() = default;

void ZKWindowController::setCurrentFilter(Ref<ZKFilter> filter)
{
    currentFilter_ = std::move(filter);
}

Ref<ZKPersistentWindowState> ZKWindowController::persistentWindowState() const
{
    Ref<ZKPersistentWindowState> state = make<ZKPersistentWindowState>();
    const ZKPersistentWindowState& shown = *shownState_;
    state->setFrame(shown.frame());
    state->setActiveViewType(shown.activeViewType());
    state->setIsOverviewVisible(shown.isOverviewVisible());
    state->setIsChangeTrackingVisible(shown.isChangeTrackingVisible());
    state->setShouldDrawFolded(shown.shouldDrawFolded());
    state->setStatusDisplayFormat(shown.statusDisplayFormat());
    // The view states are shared: a described state is only written.
    state->setGanttViewState(shown.ganttViewState());
    state->setResourceViewState(shown.resourceViewState());
    state->setCalendarViewState(shown.calendarViewState());
    state->setPertViewState(shown.pertViewState());
    state->setEditingScenarioId(scenarioIdOf(editingScenario_));
    state->setComparisonScenarioId(scenarioIdOf(comparisonScenario_));

    bool exportsFilteredTasks = false;
    if (document_) {
        const ValueDictionary& settings = document_->exportSettings();
        auto useFilters = settings.find("useFilters");
        exportsFilteredTasks = useFilters != settings.end() && useFilters->second.boolValue();
    }
    if (currentFilter_ && !exportsFilteredTasks)
        state->setCurrentFilterId(currentFilter_->filterId());
    return state;
}

void ZKWindowController::windowDidLoad()
{
    ZKProject* project = document_ ? document_->project() : nullptr;
    if (!project)
        return;
    if (storedState_) {
        if (const std::optional<std::string>& id = storedState_->editingScenarioId())
            setEditingScenario(project->scenarioWithId(*id));
        if (const std::optional<std::string>& id = storedState_->comparisonScenarioId())
            setComparisonScenario(project->scenarioWithId(*id));
    }
    const std::vector<Ref<ZKScenarioPlaceholder>>& placeholders = project->scenarioPlaceholders();
    if (!editingScenario_ && !placeholders.empty())
        setEditingScenario(project->actualScenario());
    if (!comparisonScenario_ && placeholders.size() == 2)
        setComparisonScenario(placeholders[1]->scenarioIfLoaded());
    loadPersistentWindowState();
    storedState_ = nullptr;
}

void ZKWindowController::loadPersistentWindowState()
{
    if (!storedState_)
        return;
    ZKProject* project = document_->project();
    const std::optional<std::string>& filterId = storedState_->currentFilterId();
    setCurrentFilter(filterId ? project->filterWithId(*filterId) : nullptr);
    const ZKPersistentWindowState& stored = *storedState_;
    shownState_->setFrame(stored.frame());
    shownState_->setActiveViewType(stored.activeViewType());
    shownState_->setIsOverviewVisible(stored.isOverviewVisible());
    shownState_->setIsChangeTrackingVisible(stored.isChangeTrackingVisible());
    shownState_->setShouldDrawFolded(stored.shouldDrawFolded());
    shownState_->setStatusDisplayFormat(stored.statusDisplayFormat());
    // Each view takes the state saved for it and keeps its own otherwise.
    if (stored.ganttViewState())
        shownState_->setGanttViewState(stored.ganttViewState());
    if (stored.resourceViewState())
        shownState_->setResourceViewState(stored.resourceViewState());
    if (stored.calendarViewState())
        shownState_->setCalendarViewState(stored.calendarViewState());
    if (stored.pertViewState())
        shownState_->setPertViewState(stored.pertViewState());
}

} // namespace zk
