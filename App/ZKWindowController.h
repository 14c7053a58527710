#pragma once
// What the plan package writer and reader need of a document window when the
// document has no window on screen: the scenario it edits and the one it
// compares with, and the window's saved state, kept as its XML element and
// written back unchanged.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFXMLElement.h"
#include "Model/ZKScenario.h"

#include <string>

namespace zk {

class ZKDocument;

class ZKWindowController : public Object {
public:
    ZKWindowController() = default;

    ZKDocument* document() const { return document_; }
    void setDocument(ZKDocument* document) { document_ = document; }

    const Ref<ZKScenario>& editingScenario() const { return editingScenario_; }
    void setEditingScenario(Ref<ZKScenario> scenario) { editingScenario_ = std::move(scenario); }
    const Ref<ZKScenario>& comparisonScenario() const { return comparisonScenario_; }
    void setComparisonScenario(Ref<ZKScenario> scenario) { comparisonScenario_ = std::move(scenario); }

    // The window's saved state: the "window" element it was read from, or
    // null for a window that has none.
    const Ref<VFXMLElement>& persistentWindowState() const { return persistentWindowState_; }
    void setPersistentWindowState(Ref<VFXMLElement> state) { persistentWindowState_ = std::move(state); }

private:
    ZKDocument* document_ = nullptr;
    Ref<ZKScenario> editingScenario_;
    Ref<ZKScenario> comparisonScenario_;
    Ref<VFXMLElement> persistentWindowState_;
};

} // namespace zk
