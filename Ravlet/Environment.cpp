#include "Ravlet/Environment.h"

#include "Ravlet/API/Console.h"
#include "Ravlet/API/URLText.h"
#include "Ravlet/JSONText.h"
#include "Ravlet/ScriptingSwitch.h"

#include <cstdio>
#include <cstdlib>

namespace zk::Ravlet {

namespace {

inline constexpr const char* EnvironmentErrorDomain = "Ravlet.Environment";

std::string describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorResultValue& error) {
        return error.description();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

class Environment::QueryObserver : public PlugInQueryObserver {
public:
    explicit QueryObserver(Environment& environment) : environment_(&environment) {}
    void plugInQueryChanged(PlugInQuery&, const std::vector<std::string>&, const std::vector<std::string>& updated,
                            const std::vector<std::string>& removed,
                            const std::vector<LoadingIssues>& loadingIssues) override
    {
        std::set<std::string> changed(updated.begin(), updated.end());
        changed.insert(removed.begin(), removed.end());
        environment_->plugInsChanged(changed, std::set<std::string>(removed.begin(), removed.end()), loadingIssues);
    }

private:
    Environment* environment_;
};

bool Environment::enabled() { return scriptingEnabled(); }
void Environment::setEnabled(bool enabled) { setScriptingEnabled(enabled); }

Environment::Environment(Ref<PlugInQuery> plugInQuery, Ref<Context> context, UndoManager* undoManager)
    : plugInQuery_(std::move(plugInQuery)), context_(std::move(context)), handlerRegistry_(make<HandlerRegistry>()),
      undoManager_(undoManager)
{
    if (!enabled()) {
        std::fprintf(stderr, "A scripting environment was made while scripting is off.\n");
        std::abort();
    }
    context_->setEnvironment(this);
    queryObserver_ = std::make_shared<QueryObserver>(*this);
    plugInQuery_->addObserver(queryObserver_);
}

Environment::~Environment()
{
    plugInQuery_->removeObserver(queryObserver_.get());
    context_->setEnvironment(nullptr);
}

void Environment::invalidate()
{
    // Registrations end without their scripts: the runtime is going away.
    handlerRegistry_ = make<HandlerRegistry>();
    attachedObjects_.clear();
    context_->invalidate();
}

bool Environment::runUndoable(const std::function<void()>& body, std::exception_ptr* failure, bool* recordedStep)
{
    const bool grouped = undoManager_ && undoManager_->groupingLevel() == 0;
    if (grouped)
        undoManager_->beginUndoGrouping();
    try {
        body();
    } catch (...) {
        *failure = std::current_exception();
    }
    if (grouped) {
        // A group that recorded nothing leaves no step, and the step on top
        // of the stack is then the user's own: it must be neither undone
        // nor renamed.
        const bool recorded = !undoManager_->isOpenGroupEmpty();
        undoManager_->endUndoGrouping();
        if (*failure && recorded && undoManager_->canUndo())
            undoManager_->undo();
        if (recordedStep)
            *recordedStep = recorded;
    } else if (recordedStep) {
        // Inside the caller's group: the step is that group.
        *recordedStep = undoManager_ && undoManager_->groupingLevel() > 0;
    }
    if (*failure) {
        try {
            std::rethrow_exception(*failure);
        } catch (const std::exception& error) {
            context_->report(error);
        } catch (...) {
            context_->console().log(Console::Marker::error, "Unknown error");
        }
        return false;
    }
    return true;
}

bool Environment::performAction(const std::string& plugInIdentifier, const std::string& actionIdentifier,
                                const std::vector<NativeValue>& arguments, Error* error)
{
    Ref<PlugIn> plugIn = PlugIn::firstMatching(plugInIdentifier, plugInQuery_->allPlugIns());
    if (!plugIn)
        return fail(error, EnvironmentErrorDomain, 2, "No plug-in with the identifier \"" + plugInIdentifier + "\" is loaded.");
    const PlugIn::Action* action = plugIn->action(actionIdentifier);
    if (!action)
        return fail(error, EnvironmentErrorDomain, 3,
                    "PlugIn " + plugInIdentifier + " has no action with the identifier " + actionIdentifier);
    std::exception_ptr failure;
    bool recordedStep = false;
    if (runUndoable([&] { context_->perform(plugIn, *action, arguments); }, &failure, &recordedStep)) {
        if (recordedStep && !undoManager_->isUndoing())
            undoManager_->setActionName(action->label);
        return true;
    }
    return fail(error, EnvironmentErrorDomain, 4, describe(failure));
}

Ref<HandlerRegistration> Environment::attachHandler(const Ref<zk::Object>& object, const std::string& event,
                                                    const PlugInItemReference& reference)
{
    Ref<PlugIn> plugIn = PlugIn::firstMatching(reference.plugInIdentifier, plugInQuery_->allPlugIns());
    const PlugIn::Handler* handler = plugIn ? plugIn->handler(reference.itemIdentifier) : nullptr;
    if (!handler)
        throw context_->runtime().error(Runtime::ErrorKind::generic, "Unable to find referenced handler");
    Ref<Ravlet::Object> handlerObject = context_->handlerObject(plugIn, *handler);
    ValueDictionary state = context_->callWillAttach(handlerObject, NativeValue(object));
    return registerHandler(object, event, reference, std::move(state));
}

Ref<HandlerRegistration> Environment::unarchiveHandler(const Ref<zk::Object>& object, const std::string& event,
                                                       const PlugInItemReference& reference, ValueDictionary state)
{
    return registerHandler(object, event, reference, std::move(state));
}

Ref<HandlerRegistration> Environment::registerHandler(const Ref<zk::Object>& object, const std::string& event,
                                                      const PlugInItemReference& reference, ValueDictionary state)
{
    // Detaching gives the handler's script one last look at the object and
    // its state; the environment is held weakly, the object strongly.
    Weak<Environment> weakEnvironment(this);
    auto registration = make<HandlerRegistration>(
        HandlerRegistry::Key{object.get(), event}, reference, [weakEnvironment, object](HandlerRegistration& r) {
            Ref<Environment> environment = weakEnvironment.lock();
            if (!environment)
                return;
            Ref<PlugIn> current =
                PlugIn::firstMatching(r.handlerReference().plugInIdentifier, environment->plugInQuery_->allPlugIns());
            const PlugIn::Handler* resolved = current ? current->handler(r.handlerReference().itemIdentifier) : nullptr;
            if (!resolved)
                return;
            try {
                Ref<Ravlet::Object> script = environment->context_->handlerObject(current, *resolved);
                environment->context_->callWillDetach(script, NativeValue(object), r.state());
            } catch (const std::exception& error) {
                std::printf("Ignoring error thrown when detaching: %s\n", error.what());
            }
        });
    registration->setState(std::move(state));
    handlerRegistry_->add(registration);
    attachedObjects_[object.get()] = object;
    return registration;
}

std::optional<std::string> Environment::requireAttribute(const VFXMLCursor& cursor, std::string_view name,
                                                         Error* error)
{
    std::optional<std::string> value = cursor.attributeNamed(name);
    if (!value)
        fail(error, EnvironmentUnarchiveErrorDomain, UnarchiveMissingAttribute,
             "No \"" + std::string(name) + "\" attribute found");
    return value;
}

bool Environment::archive(const HandlerRegistration& registration, VFXMLDocument& document, Error* error)
{
    std::optional<std::string> stateText;
    if (!registration.state().empty()) {
        stateText = jsonText(NativeValue(registration.state()));
        if (!stateText)
            return fail(error, EnvironmentErrorDomain, 5,
                        "The state of the handler cannot be written as JSON: it holds values JSON cannot carry.");
    }
    document.pushElement(handlerElementName);
    document.setAttribute("event", registration.objectKey().event);
    document.setAttribute("plugin", registration.handlerReference().plugInIdentifier);
    document.setAttribute("handler", registration.handlerReference().itemIdentifier);
    if (stateText)
        document.setAttribute("state", *stateText);
    document.popElement();
    return true;
}

Ref<HandlerRegistration> Environment::unarchive(const Ref<zk::Object>& object, const VFXMLCursor& cursor,
                                                Error* error)
{
    Ref<VFXMLElement> element = cursor.currentElement();
    if (!element || element->name() != handlerElementName) {
        std::fprintf(stderr, "A handler attachment was read from an element that is not \"handler\".\n");
        std::abort();
    }
    std::optional<std::string> event = requireAttribute(cursor, "event", error);
    std::optional<std::string> plugIn = event ? requireAttribute(cursor, "plugin", error) : std::nullopt;
    std::optional<std::string> handler = plugIn ? requireAttribute(cursor, "handler", error) : std::nullopt;
    if (!handler)
        return nullptr;
    ValueDictionary state;
    if (std::optional<std::string> stateText = cursor.attributeNamed("state")) {
        std::string reason;
        std::optional<zk::Value> parsed = parseJSON(*stateText, &reason);
        if (parsed && parsed->isDictionary())
            state = parsed->dictionaryValue();
    }
    return unarchiveHandler(object, *event, PlugInItemReference{*plugIn, *handler}, std::move(state));
}

std::vector<Ref<HandlerRegistration>> Environment::registrations(const zk::Object& object, const std::string& event) const
{
    return handlerRegistry_->registrations(&object, event);
}

void Environment::sendEvent(const std::string& event, const zk::Object& object,
                            const std::function<std::vector<NativeValue>()>& generateArguments)
{
    std::vector<Ref<HandlerRegistration>> registrations = handlerRegistry_->registrations(&object, event);
    if (registrations.empty())
        return;
    const std::vector<NativeValue> arguments = generateArguments();
    for (const Ref<HandlerRegistration>& registration : registrations) {
        const PlugInItemReference& reference = registration->handlerReference();
        Ref<PlugIn> plugIn = PlugIn::firstMatching(reference.plugInIdentifier, plugInQuery_->allPlugIns());
        const PlugIn::Handler* handler = plugIn ? plugIn->handler(reference.itemIdentifier) : nullptr;
        if (!handler) {
            context_->console().log(Console::Marker::error,
                                    "Ravlet.Environment.UnarchiveError.handlerNotFound: Unable to resolved handler "
                                    "with reference \"" +
                                        reference.plugInIdentifier + "/" + reference.itemIdentifier + "\"");
            continue;
        }
        // A handler that throws or runs too long keeps its old state and
        // leaves the plan as it was; the next handler runs all the same.
        std::exception_ptr failure;
        ValueDictionary state;
        if (runUndoable(
                [&] {
                    Ref<Ravlet::Object> script = context_->handlerObject(plugIn, *handler);
                    state = context_->callInvoke(script, arguments, registration->state());
                },
                &failure))
            registration->setState(std::move(state));
    }
}

void Environment::plugInsChanged(const std::set<std::string>& changed, const std::set<std::string>& removed,
                                 const std::vector<LoadingIssues>& issues)
{
    context_->plugInQueryChanged(changed, issues);
    detachRegistrationsOf(removed);
}

void Environment::detachRegistrationsOf(const std::set<std::string>& plugInIdentifiers)
{
    if (plugInIdentifiers.empty())
        return;
    // The plug-in is gone: its handlers can no longer run, so their
    // attachments end here instead of failing at every event.
    std::vector<Ref<HandlerRegistration>> ending;
    for (const auto& [object, events] : handlerRegistry_->registrations())
        for (const auto& [event, list] : events)
            for (const Ref<HandlerRegistration>& registration : list.registrations)
                if (plugInIdentifiers.contains(registration->handlerReference().plugInIdentifier))
                    ending.push_back(registration);
    for (const Ref<HandlerRegistration>& registration : ending) {
        const void* object = registration->objectKey().objectIdentifier;
        registration->detach();
        if (!handlerRegistry_->registrations().contains(object))
            attachedObjects_.erase(object);
    }
}

} // namespace zk::Ravlet
