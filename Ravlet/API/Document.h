#pragma once
// The script class Document: one of the host's open documents. Scripts make
// new documents through the class, and through an instance read its name
// and types, save, close, show it, take its contents as a FileWrapper and
// undo or redo.
//
// The host supplies its documents as ScriptDocument objects and its
// document controller as a ScriptDocumentController. A script that closes
// the very document whose script is running cannot close it at once: the
// close waits until the document's runtime is idle and then asks the
// document (which asks the user about unsaved changes as it sees fit).

#include "Ravlet/API/FileWrapper.h"

#include "Platform/Foundation/UndoManager.h"

#include <functional>
#include <memory>

namespace zk::Ravlet {

// One of the host's documents. A document is valid for scripts while the
// host's document controller lists it (isOpen).
class ScriptDocument : public zk::Object, public NativeClassProvider, public Validatable {
    RVL_NATIVE_CLASS(ScriptDocument, nullptr)
public:
    Validity currentValidity(Runtime& runtime) const override;

    virtual bool isOpen() const = 0;
    virtual std::optional<std::string> displayName() const = 0;
    virtual std::optional<std::string> fileType() const = 0;
    // The types an export (a save to another file) may write, in order.
    virtual std::vector<std::string> writableTypesForExport() const = 0;
    // Starts the document's ordinary save.
    virtual void save() = 0;
    // The document's contents in the type; null with an error when it
    // cannot make them.
    virtual Ref<VFFileWrapper> fileWrapperOfType(const std::string& type, Error* error) = 0;
    // The contents handed to scripts; a document that writes another form
    // for scripts than for its files answers it here.
    virtual Ref<VFFileWrapper> scriptingFileWrapperOfType(const std::string& type, Error* error)
    {
        return fileWrapperOfType(type, error);
    }
    virtual UndoManager* undoManager() const = 0;
    // Makes the document's windows when it has none and brings each forward.
    virtual void showWindows() = 0;
    // Closes at once, without asking about unsaved changes.
    virtual void close() = 0;

    // Whether the document can tell which scripting environment is its own;
    // a document that cannot is never closed by a script.
    virtual bool knowsItsScriptingEnvironment() const { return false; }
    // The runtime of the document's own environment when one is configured
    // (none is made for the question).
    virtual Runtime* scriptingRuntimeIfConfigured() const { return nullptr; }
    // Whether the document can be asked before it closes; only such a
    // document can close itself from its own running script.
    virtual bool canAskToClose() const { return false; }
    // Asks whether the document may close (after asking the user about
    // unsaved changes); the answer may come later.
    virtual void canCloseDocument(std::function<void(bool)> completion) { completion(true); }
};

class ScriptDocumentController {
public:
    virtual ~ScriptDocumentController() = default;
    // A new document for a script, shown when `display` is true; null with
    // an error when none could be made.
    virtual Ref<ScriptDocument> makeDocumentForScripting(bool display, Error* error) = 0;
};

// The host's document controller; none until the host sets one (making a
// document then fails with an error handed to the script's function).
void setScriptDocumentController(std::shared_ptr<ScriptDocumentController> controller);

class NSDocumentProxyConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(NSDocumentProxyConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class NSDocumentProxy : public ProxyObject<ScriptDocument> {
    RVL_SCRIPT_CLASS(NSDocumentProxy)
public:
    using ProxyObject::ProxyObject;
};

ClassMembers documentConstructorMembers();
ClassMembers documentMembers();

} // namespace zk::Ravlet
