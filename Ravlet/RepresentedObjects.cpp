#include "Ravlet/RepresentedObjects.h"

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

std::map<std::string, Ref<ActionRepresentedObject>> actionNameToReference(const PlugIn& plugIn)
{
    std::map<std::string, Ref<ActionRepresentedObject>> out;
    for (const PlugIn::Action& action : plugIn.actions())
        out[action.identifier] = make<ActionRepresentedObject>(plugIn.identifier(), action.identifier);
    return out;
}

} // namespace zk::Ravlet
