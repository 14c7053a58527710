#include "Ravlet/RepresentedObjects.h"

#include "Ravlet/Runtime/Pointer.h"

#include <cstdio>

namespace zk::Ravlet {

void ActionRepresentedObject::performAction(Environment& environment, const std::vector<NativeValue>& arguments,
                                            const std::function<void(const Error*)>& done) const
{
    Ref<PlugIn> plugIn = PlugIn::firstMatching(value_.plugInIdentifier, environment.plugInQuery()->allPlugIns());
    if (!plugIn || !plugIn->action(value_.itemIdentifier))
        return;
    Error error;
    bool performed = environment.performAction(value_.plugInIdentifier, value_.itemIdentifier, arguments, &error);
    if (done)
        done(performed ? nullptr : &error);
}

std::string PlugInActionControlType::senderDescription(zk::Object& sender) const
{
    return "<" + Runtime::demangledTypeName(typeid(sender)) + ": " + referenceText(&sender) + ">";
}

Ref<PlugIn> PlugInActionControlType::resolve(const PlugInItemReference& reference, const PlugIn::Action** action) const
{
    Ref<PlugIn> plugIn = PlugIn::firstMatching(reference.plugInIdentifier, plugIns());
    *action = plugIn ? plugIn->action(reference.itemIdentifier) : nullptr;
    return *action ? plugIn : nullptr;
}

std::vector<NativeValue> PlugInActionControlType::arguments(zk::Object& sender) const
{
    std::vector<NativeValue> out = gatherControlArguments(sender);
    out.emplace_back(Ref<zk::Object>(&sender));
    return out;
}

bool PlugInActionControlType::validate(const PlugInItemReference& reference, zk::Object& sender) const
{
    const PlugIn::Action* action = nullptr;
    Ref<PlugIn> plugIn = resolve(reference, &action);
    Environment* environment = plugIn ? actionControlEnvironment(sender) : nullptr;
    if (!environment)
        return false;
    try {
        return environment->context().validate(plugIn, *action, arguments(sender));
    } catch (const std::exception& error) {
        environment->context().report(error);
        return false;
    }
}

void PlugInActionControlType::perform(const PlugInItemReference& reference, zk::Object& sender)
{
    const PlugIn::Action* action = nullptr;
    if (!resolve(reference, &action)) {
        std::printf("Unable to resolve reference %s/%s\n", reference.plugInIdentifier.c_str(),
                    reference.itemIdentifier.c_str());
        return;
    }
    Environment* environment = actionControlEnvironment(sender);
    if (!environment) {
        std::printf("Unable to determine scripting environment for sender %s\n", senderDescription(sender).c_str());
        return;
    }
    // The environment runs the action, reports a failure and undoes it.
    Error error;
    const bool performed =
        environment->performAction(reference.plugInIdentifier, reference.itemIdentifier, arguments(sender), &error);
    if (UndoManager* undo = environment->undoManager(); undo && undo->groupingLevel() > 0)
        undo->setActionName(undoActionName(sender));
    didPerformAction(*make<ActionRepresentedObject>(reference.plugInIdentifier, reference.itemIdentifier),
                     performed ? nullptr : &error);
}

std::map<std::string, Ref<ActionRepresentedObject>> actionNameToReference(const PlugIn& plugIn)
{
    std::map<std::string, Ref<ActionRepresentedObject>> out;
    for (const PlugIn::Action& action : plugIn.actions())
        out[action.identifier] = make<ActionRepresentedObject>(plugIn.identifier(), action.identifier);
    return out;
}

} // namespace zk::Ravlet
