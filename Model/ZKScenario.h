#pragma once
// The scenario of a plan: one version of it (the actual plan or a baseline).
//
// For now this is the narrow side of the scenario that model objects and
// project items use: the shared generic start date, and the services a
// scenario gives the objects it holds (undo manager, document, the project's
// styles, its state flags). Every service is a virtual with a neutral answer
// (none, false), so that a scenario that is not yet fully built, or a test's
// stand-in, gives only what it overrides.

#include "Model/ZKDateTime.h"
#include "Platform/Foundation/Object.h"

namespace zk {

class UndoManager;
class VSStyle;
class VSStyleContext;
class ZKModelDocument;
class ZKProject;

class ZKScenario : public Object {
public:
    // 1 January 2001, 00:00:00 in the shared calendar, day number 0 by
    // definition (also when the shared zone changes later). Made on first
    // request from calendar components in the shared calendar of that moment
    // and kept for the life of the process.
    static Ref<ZKDateTime> genericStartDate();

    // The document's undo manager for the actual scenario; none for
    // baselines, so that their changes register no undo.
    virtual UndoManager* undoManager() const { return nullptr; }
    // The project that holds the scenario; none before it joins one. The
    // project outlives every call made through this pointer.
    virtual ZKProject* project() const { return nullptr; }
    // The project's document, or none.
    virtual ZKModelDocument* document() const { return nullptr; }

    // True once the scenario is being discarded.
    virtual bool isInvalid() const { return false; }
    // True while the scenario reads its XML.
    virtual bool isLoading() const { return false; }
    // True for the project's actual scenario (not a baseline).
    virtual bool isActualScenario() const { return false; }

    // The project's styles, as the scenario's objects use them: the style
    // context of the plan's named styles, the base style every item style
    // cascades to, and the style of notes. None while the scenario has no
    // project.
    virtual VSStyleContext* styleContext() const { return nullptr; }
    virtual Ref<VSStyle> baseStyle() const;
    virtual Ref<VSStyle> noteStyle() const;

protected:
    ~ZKScenario() override;
};

} // namespace zk
