#pragma once
// What the plan package writer and reader need of a document window when the
// document has no window on screen: the scenario it edits and the one it
// compares with, and what the window shows (frame, view in front, filter,
// bars, status line and the states of its four views).
//
// The reader hands a new window the state saved for it; the window applies
// that state when it loads (its scenarios by identifier, the rest as what it
// shows) and then drops it. The writer asks each window for a new state that
// describes it as it stands. Without views on screen, what the window shows
// is kept as a window state: new view states, replaced by those of the
// states it applies.

#include "Model/Plan/ZKScenario.h"
#include "Model/ViewState/ZKPersistentWindowState.h"
#include "Platform/Foundation/Object.h"

namespace zk {

class ZKDocument;
class ZKFilter;

class ZKWindowController : public Object {
public:
    ZKWindowController();
    ~ZKWindowController() override;

    ZKDocument* document() const { return document_; }
    void setDocument(ZKDocument* document) { document_ = document; }

    const Ref<ZKScenario>& editingScenario() const { return editingScenario_; }
    void setEditingScenario(Ref<ZKScenario> scenario) { editingScenario_ = std::move(scenario); }
    const Ref<ZKScenario>& comparisonScenario() const { return comparisonScenario_; }
    void setComparisonScenario(Ref<ZKScenario> scenario) { comparisonScenario_ = std::move(scenario); }
    // The project's filter the window shows through, or null.
    const Ref<ZKFilter>& currentFilter() const { return currentFilter_; }
    void setCurrentFilter(Ref<ZKFilter> filter);

    // A new state describing the window as it stands. The current filter is
    // left out when the document's export settings hold a true "useFilters"
    // (the export then writes only the filtered tasks).
    Ref<ZKPersistentWindowState> persistentWindowState() const;
    // The state to apply when the window loads.
    void setPersistentWindowState(Ref<ZKPersistentWindowState> state) { storedState_ = std::move(state); }

    // The window's load (the document calls it when the window is added):
    // with a stored state, the editing scenario becomes the project's
    // scenario with the state's editing identifier and the comparison
    // scenario the one with its comparison identifier; a window still
    // without an editing scenario edits the actual scenario, and one
    // without a comparison scenario in a plan of exactly two scenarios
    // compares with the second when it is loaded. Then the stored state is
    // applied (filter by identifier; a filter the project no longer has
    // leaves the window unfiltered) and dropped.
    void windowDidLoad();

private:
    void loadPersistentWindowState();

    ZKDocument* document_ = nullptr;
    Ref<ZKScenario> editingScenario_;
    Ref<ZKScenario> comparisonScenario_;
    Ref<ZKFilter> currentFilter_;
    // Waiting to be applied by the next load.
    Ref<ZKPersistentWindowState> storedState_;
    // What the window shows: new view states, then what the states it
    // applied held; its scenario and filter identifiers are not used.
    Ref<ZKPersistentWindowState> shownState_;
};

} // namespace zk
