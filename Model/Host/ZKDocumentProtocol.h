#pragma once
// The plan document as its project sees it. The application's document
// implements it; tests use fakes. The document creates and owns its one
// project and calls ZKProject::invalidate() before it goes away, so the
// project may keep a plain pointer to it.

#include "Model/Host/ZKModelDocument.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Style/VSStyleAttribute.h"

#include <vector>

namespace zk {

class UndoManager;

class ZKDocumentProtocol : public ZKModelDocument {
public:
    // The manager on which the actual scenario registers undo and whose
    // group notices it observes; null for a document without undo.
    virtual UndoManager* undoManager() const = 0;
    // The attributes of the project's style context; empty for the
    // defaults.
    virtual std::vector<Ref<VSStyleAttribute>> styleAttributes() const { return {}; }
    // Publishing and updating run only while the document is editable.
    virtual bool isEditable() const { return true; }
    // Adds or removes the heading-number column of the task outlines.
    virtual void setShowHeadingNumbers(bool show) {}
    // The allocation subscription of the project was switched.
    virtual void resourceLoadSubscriptionFlagDidChange() {}
    // Puts an edit the model refused in front of the user (a sheet on the
    // document's window); documents without a window log it.
    virtual void presentError(const Error& error) { logWarning(error.localizedDescription); }
};

} // namespace zk
