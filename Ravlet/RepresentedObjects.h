#pragma once
// What a menu or toolbar item that runs a plug-in action, or attaches a
// plug-in handler, stands for. An action item keeps only the identifiers of
// the plug-in and the action and finds them again at each use, so that it
// outlives plug-ins being reloaded or removed.

#include "Ravlet/Environment.h"

#include <functional>
#include <map>
#include <string>

namespace zk::Ravlet {

class ActionRepresentedObject : public zk::Object {
public:
    ActionRepresentedObject(std::string plugInIdentifier, std::string actionIdentifier)
        : value_{std::move(plugInIdentifier), std::move(actionIdentifier)}
    {
    }

    const PlugInItemReference& value() const { return value_; }
    const std::string& plugInIdentifierString() const { return value_.plugInIdentifier; }
    const std::string& actionIdentifierString() const { return value_.itemIdentifier; }
    // The plug-in identifier, ".", the action identifier; nothing escaped,
    // so it names items (toolbar item identifiers) but is never split back.
    std::string archiveString() const { return value_.plugInIdentifier + "." + value_.itemIdentifier; }

    // Runs the action in the environment with the arguments. `done` is
    // called once with the error, or with null on success; when the plug-in
    // or the action is no longer there, nothing runs and `done` is not
    // called.
    void performAction(Environment& environment, const std::vector<NativeValue>& arguments,
                       const std::function<void(const Error*)>& done) const;

private:
    PlugInItemReference value_;
};

// A host of action items (a toolbar, the Automation menu): what it supplies
// for a sender, and the roads by which it validates and performs an item's
// action. The plug-in and the action are found again at each use.
class PlugInActionControlType {
public:
    virtual ~PlugInActionControlType() = default;

    // The plug-ins the host's items name.
    virtual std::vector<Ref<PlugIn>> plugIns() const = 0;
    // The environment a sender's action runs in, or null.
    virtual Environment* actionControlEnvironment(zk::Object& sender) const = 0;
    // The arguments for a sender (the sender itself is appended to them).
    virtual std::vector<NativeValue> gatherControlArguments(zk::Object& sender) const = 0;
    // The name of the undo group an action of the sender runs in.
    virtual std::string undoActionName(zk::Object& sender) const = 0;
    // Told after every perform that ran, with the error or null.
    virtual void didPerformAction(const ActionRepresentedObject&, const Error*) {}
    // How the two printed messages show a sender.
    virtual std::string senderDescription(zk::Object& sender) const;

    // Whether the item is enabled: its plug-in, action and environment are
    // there and the action's validation answers true. A failing validation
    // is reported in the environment and disables the item.
    bool validate(const PlugInItemReference& reference, zk::Object& sender) const;
    // Runs the action for the sender; an unresolved item or a sender without
    // environment is printed and nothing runs.
    void perform(const PlugInItemReference& reference, zk::Object& sender);

private:
    Ref<PlugIn> resolve(const PlugInItemReference& reference, const PlugIn::Action** action) const;
    std::vector<NativeValue> arguments(zk::Object& sender) const;
};

// A handler item: the plug-in, one of its handlers and, when known, the
// model object it would be attached to.
struct HandlerRepresentedObject {
    Ref<PlugIn> plugIn;
    PlugIn::Handler handler;
    Ref<zk::Object> object;
};

// A new map from each action identifier of the plug-in to an item for it.
std::map<std::string, Ref<ActionRepresentedObject>> actionNameToReference(const PlugIn& plugIn);

} // namespace zk::Ravlet
