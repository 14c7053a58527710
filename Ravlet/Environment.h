#pragma once
// The automation state of one document: the plug-in query it takes its
// plug-ins from, the script context its scripts run in, the handlers that
// plug-ins attached to the document's objects, and the document's undo
// manager.
//
// Actions and handlers run as one undo group each when the document is not
// inside another group: a script that fails, throws or is stopped for its
// time leaves the plan as it was, and the failure is reported on the
// context's console instead of reaching the caller.

#include "Ravlet/Context.h"
#include "Ravlet/PlugInQuery.h"
#include "Ravlet/Runtime/HandlerRegistry.h"

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zk::Ravlet {

// An attachment stored in a document that cannot be read back or resolved.
inline constexpr const char* EnvironmentUnarchiveErrorDomain = "Ravlet.Environment.UnarchiveError";
enum EnvironmentUnarchiveErrorCode : long {
    UnarchiveMissingAttribute = 0,
    UnarchiveHandlerNotFound = 1,
};

class Environment : public zk::Object {
public:
    // Scripting must be switched on (a programming error otherwise).
    Environment(Ref<PlugInQuery> plugInQuery, Ref<Context> context, UndoManager* undoManager);
    ~Environment() override;

    static bool enabled();
    static void setEnabled(bool enabled);

    const Ref<PlugInQuery>& plugInQuery() const { return plugInQuery_; }
    Context& context() const { return *context_; }
    HandlerRegistry& handlerRegistry() const { return *handlerRegistry_; }
    UndoManager* undoManager() const { return undoManager_; }

    // Runs an action of a plug-in with the arguments. False, with the
    // error, when the plug-in or the action cannot be found or the script
    // fails; a script failure is also written to the console and its changes
    // are undone.
    bool performAction(const std::string& plugInIdentifier, const std::string& actionIdentifier,
                       const std::vector<NativeValue>& arguments, Error* error);

    // Attaches a handler to a model object for an event: calls the handler's
    // willAttach for its first state. Fails (with a script error) when the
    // reference does not resolve or willAttach throws; nothing is attached.
    Ref<HandlerRegistration> attachHandler(const Ref<zk::Object>& object, const std::string& event,
                                           const PlugInItemReference& reference);
    // Calls every handler attached to the object for the event, in the order
    // they were attached, with the arguments made once. A handler that fails
    // is reported and its changes are undone; the others still run.
    void sendEvent(const std::string& event, const zk::Object& object,
                   const std::function<std::vector<NativeValue>()>& generateArguments);
    // Registers a handler by reference with a state, as stored: the plug-in
    // is not looked up and no script is called.
    Ref<HandlerRegistration> unarchiveHandler(const Ref<zk::Object>& object, const std::string& event,
                                              const PlugInItemReference& reference, ValueDictionary state);

    // The element an attachment is stored as in a document: an empty
    // "handler" element with the attributes "event", "plugin", "handler"
    // and, when the state is not empty, "state" (compact JSON).
    static constexpr const char* handlerElementName = "handler";
    // Appends the registration's element at the document's current place.
    // Fails, writing nothing, when the state cannot be written as JSON.
    static bool archive(const HandlerRegistration& registration, VFXMLDocument& document, Error* error);
    // Reads the "handler" element the cursor stands in and registers it for
    // the object (the place it was stored at). A missing attribute fails
    // with UnarchiveMissingAttribute and registers nothing; a "state" that
    // is not a JSON object is read as an empty state.
    Ref<HandlerRegistration> unarchive(const Ref<zk::Object>& object, const VFXMLCursor& cursor, Error* error);
    // The value of an attribute such an element must have, even empty.
    static std::optional<std::string> requireAttribute(const VFXMLCursor& cursor, std::string_view name,
                                                       Error* error);

    // The registrations of an object and event, in order (a copy).
    std::vector<Ref<HandlerRegistration>> registrations(const zk::Object& object, const std::string& event) const;

    // Ends the runtime; registrations are detached without calling scripts.
    void invalidate();

private:
    class QueryObserver;
    // Runs body as one undo group when no group is open; undoes it when
    // body fails. Answers whether body succeeded; reports the failure.
    // `recordedStep` tells whether the group left a step on the undo stack.
    bool runUndoable(const std::function<void()>& body, std::exception_ptr* failure, bool* recordedStep = nullptr);
    void plugInsChanged(const std::set<std::string>& changed, const std::set<std::string>& removed,
                        const std::vector<LoadingIssues>& issues);
    void detachRegistrationsOf(const std::set<std::string>& plugInIdentifiers);
    // Files a registration with the callback that gives the handler's
    // script one last look when it detaches.
    Ref<HandlerRegistration> registerHandler(const Ref<zk::Object>& object, const std::string& event,
                                             const PlugInItemReference& reference, ValueDictionary state);

    Ref<PlugInQuery> plugInQuery_;
    Ref<Context> context_;
    Ref<HandlerRegistry> handlerRegistry_;
    UndoManager* undoManager_;
    std::shared_ptr<QueryObserver> queryObserver_;
    // The model objects that registrations are attached to, kept alive while
    // attached so that a handler is never called with a freed object.
    std::map<const void*, Ref<zk::Object>> attachedObjects_;
};

} // namespace zk::Ravlet
