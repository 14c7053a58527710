#pragma once
// The plan documents as scripts see them (the Document script class): one
// ScriptDocument per open plan, and the controller through which scripts
// make new plans. Without windows, a plan is shown by giving it its window
// controller, and a plan with unsaved changes declines to be closed by its
// own script, since there is nobody to ask whether to keep the changes.

#include "App/ZKDocument.h"
#include "Ravlet/API/Document.h"
#include "Ravlet/Environment.h"

namespace zk {

class ZKScriptDocument : public Ravlet::ScriptDocument {
public:
    // The one script document of a plan document.
    static Ref<ZKScriptDocument> forDocument(const Ref<ZKDocument>& document);

    explicit ZKScriptDocument(const Ref<ZKDocument>& document) : document_(document) {}
    // The environment whose scripts run for this plan, if any.
    void setScriptingEnvironment(Ravlet::Environment* environment) { environment_ = environment; }

    bool isOpen() const override;
    std::optional<std::string> displayName() const override;
    std::optional<std::string> fileType() const override;
    std::vector<std::string> writableTypesForExport() const override;
    void save() override;
    Ref<VFFileWrapper> fileWrapperOfType(const std::string& type, Error* error) override;
    UndoManager* undoManager() const override;
    void showWindows() override;
    void close() override;
    bool knowsItsScriptingEnvironment() const override { return true; }
    Ravlet::Runtime* scriptingRuntimeIfConfigured() const override;
    bool canAskToClose() const override { return true; }
    void canCloseDocument(std::function<void(bool)> completion) override;

private:
    Weak<ZKDocument> document_;
    Weak<Ravlet::Environment> environment_;
};

// New plans for scripts, from the default template, added to the open
// documents.
class ZKScriptDocumentController : public Ravlet::ScriptDocumentController {
public:
    Ref<Ravlet::ScriptDocument> makeDocumentForScripting(bool display, Error* error) override;
};

} // namespace zk
